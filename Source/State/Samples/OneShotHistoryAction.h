#pragma once

#include "State/Samples/OneShotState.h"

namespace vornith::state
{
/** The undo step of one lane edit: the set before and after it. It holds the
    state only weakly, and refuses to apply once the sets have moved on (a
    state or preset load, another edit, work still in flight). */
class OneShotState::HistoryAction final : public EditHistory::Action
{
public:
    HistoryAction (const std::shared_ptr<Shared>& state, std::shared_ptr<const OneShotBundle> before,
                   std::shared_ptr<const OneShotBundle> after, std::uint64_t restoreGeneration, int importedLane,
                   int tableLane, int factoryTable);
    ~HistoryAction() override;

    bool apply (bool redo) override;
    std::size_t retainedBytes() const override;
    std::span<const EditHistory::RetainedResource> retainedResources() const override;

    int getImportedLane() const noexcept { return importedLane; }
    int getTableLane() const noexcept { return tableLane; }
    int getFactoryTable() const noexcept { return factoryTable; }
    bool changesSamples() const { return before->identity != after->identity; }

private:
    friend struct OneShotHistoryActionInspector;

    void countBundle (const OneShotBundle& bundle);
    void countAsset (const OneShotAsset& asset);
    void listResource (const void* object, std::size_t bytes);

    std::weak_ptr<Shared> state;
    std::shared_ptr<const OneShotBundle> before;
    std::shared_ptr<const OneShotBundle> after;
    std::uint64_t restoreGeneration = 0;
    int importedLane = -1;
    int tableLane = -1;
    int factoryTable = -1;
    std::size_t retainedByteCount = 0;
    std::vector<EditHistory::RetainedResource> resources;
};
} // namespace vornith::state
