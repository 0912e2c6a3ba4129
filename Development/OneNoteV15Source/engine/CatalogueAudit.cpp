/*
 * Compiles a single catalogue entry in a temporary session and reports figures from the result.
 * Both audits go through compileDefaultSession, so they differ only in complexity and in what they
 * read from the prepared phrase.
 */
#include "engine/CatalogueAudit.h"

#include "engine/Catalogue.h"
#include "engine/PhraseCompiler.h"

#include <algorithm>
#include <memory>

namespace vornith::onenote
{
namespace
{
/** The audits never use artist presets, so their prepared phrases carry no voice record. */
struct NoVoiceRecord
{
};
using AuditPrepared = BasicPrepared<NoVoiceRecord>;

// The index is clamped once and given to the phrase and every sound slot, so the entry is heard
// with its own sounds.
std::unique_ptr<AuditPrepared> compileDefaultSession (int index, bool major, int complexity)
{
    auto session = std::make_unique<Session> (1);
    const int clamped = Catalogue::clampIndex (index);
    session->index = clamped;
    for (auto& sound : session->sounds)
        sound = clamped;
    session->resolvedKey = major ? 1 : 2;
    session->complexity = complexity;

    auto prepared = std::make_unique<AuditPrepared>();
    // The callback declines each preset request and leaves the empty voice record alone.
    compileSession (*session, *prepared, [] (int, int, NoVoiceRecord&) { return false; });
    return prepared;
}
} // namespace

PatternAudit CatalogueAudit::auditPattern (int index, bool major, int complexity)
{
    const auto prepared = compileDefaultSession (index, major, std::clamp (complexity, 0, 2));
    return { prepared->eventCount, prepared->noteCount, prepared->dropped,
             prepared->lowPitch, prepared->highPitch, prepared->loopTicks };
}

int CatalogueAudit::fitRoot (int index, int root, bool major)
{
    // Complexity is fixed at 1 here, so the fitted root does not depend on a caller's setting.
    const auto prepared = compileDefaultSession (index, major, 1);
    return fit (*prepared, root);
}
} // namespace vornith::onenote
