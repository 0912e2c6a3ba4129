// Opening and closing the oscillator routing page.

#include "Plugin/Editor/Artboard.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Pages/Routing/RoutingPage.h"

using Artboard = VornithAudioProcessorEditor::Artboard;

void Artboard::openRouting()
{
    if (routingPage != nullptr)
        return;

    closeProductionPanel();
    closeModMatrix();
    closeEffects();
    prepareForPage();

    // The page edits the processor itself, whatever model the controls
    // were pointed at.
    routingPage = std::make_unique<vornith::ui::RoutingPage> (static_cast<vornith::preview::UiModel&> (processor));
    routingPage->setComponentID ("quarmelo.routing.page");
    // No backdrop and nothing disabled: the page and the editor's navigation
    // band together cover everything the window shows.
    routingPage->setBounds (96, 122, 1344, 700);
    addAndMakeVisible (*routingPage);
    routingPage->toFront (false);
    if (onPageChanged)
        onPageChanged();
}

void Artboard::closeRouting()
{
    routingPage.reset();
}
