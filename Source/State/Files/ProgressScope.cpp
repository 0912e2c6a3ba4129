/*
 * Keeps the open scopes of a thread as a chain through their previous pointers, with the innermost
 * one current. Construction pushes a scope and destruction restores the one before it, so scopes
 * must end in reverse order on the thread that opened them. Phases and counts reach the innermost
 * scope alone.
 */
#include "State/Files/ProgressScope.h"

namespace vornith::state::content
{
namespace
{
thread_local ProgressScope* currentScope = nullptr;
constexpr double reportIntervalMs = 100.0;
} // namespace

ProgressScope::ProgressScope (Callback callbackToUse)
    : callback (std::move (callbackToUse)), previous (currentScope)
{
    currentScope = this;
}

ProgressScope::~ProgressScope()
{
    currentScope = previous;
}

ProgressScope* ProgressScope::current()
{
    return currentScope;
}

void ProgressScope::setPhase (const juce::String& text, juce::int64 totalUnits)
{
    if (currentScope != nullptr)
        currentScope->startPhase (text, totalUnits);
}

void ProgressScope::advance (juce::int64 units)
{
    if (currentScope != nullptr)
        currentScope->add (units);
}

void ProgressScope::startPhase (const juce::String& text, juce::int64 totalUnits)
{
    phase = text;
    done = 0;
    total = totalUnits;
    lastReportMs = juce::Time::getMillisecondCounterHiRes();
    report();
}

void ProgressScope::add (juce::int64 units)
{
    done += units;
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // Units that arrive inside the interval are still counted and show up in the next report.
    if (now - lastReportMs >= reportIntervalMs)
    {
        lastReportMs = now;
        report();
    }
}

void ProgressScope::report()
{
    // Work beyond a known total is shown as the total: 120 of 100 reports 100. With a total of 0
    // the count passes through unclamped.
    if (callback)
        callback (phase, total > 0 && done > total ? total : done, total);
}
} // namespace vornith::state::content
