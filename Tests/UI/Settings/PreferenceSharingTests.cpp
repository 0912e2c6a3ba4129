// One skin choice and one scope view per process: every holder reaches the
// same object, a change made through one reaches the listeners of another,
// and the object is read from its file again once the last holder has gone.

#include "SettingsFilesFixture.h"

#include "UI/Preferences/ScopePreference.h"
#include "UI/Preferences/SkinPreference.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using vornith::skin::SkinPreference;
using ScopePreference = vornith::ui::orbelisk::Preference;

/** Stands in for an editor window: holds the shared object and notes what
    it last heard. */
template <typename Shared>
struct Window : juce::ChangeListener
{
    Window() { shared->addChangeListener (this); }
    ~Window() override { shared->removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }

    juce::SharedResourcePointer<Shared> shared;
    int heard = 0;
};

class SharedPreferences : public quarmelo::test::SettingsFilesFixture
{
};

TEST_F (SharedPreferences, TwoEditorsShareOneSkinChoice)
{
    writeSetting (appearanceFile(), "editor.skinId", "black-console");
    Window<SkinPreference> first;
    Window<SkinPreference> second;

    EXPECT_EQ (&*first.shared, &*second.shared);
    EXPECT_EQ (second.shared->getIdentifier(), "black-console");

    first.shared->setIdentifier ("expansion.night-drive", "Night Drive");
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (second.shared->getIdentifier(), "expansion.night-drive");
    EXPECT_EQ (second.shared->getExpansionDisplayName(), "Night Drive");
    EXPECT_EQ (first.heard, 1);
    EXPECT_EQ (second.heard, 1);
}

TEST_F (SharedPreferences, TwoEditorsShareOneScopeView)
{
    Window<ScopePreference> first;
    Window<ScopePreference> second;

    first.shared->setView (1);
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (second.shared->getView(), 1);
    EXPECT_EQ (second.heard, 1);
}

TEST_F (SharedPreferences, ALaterHolderReadsTheFileAgain)
{
    {
        Window<SkinPreference> editor;
        editor.shared->setSkin (vornith::skin::SkinId::emberWalnut);
        Window<ScopePreference> scope;
        scope.shared->setView (0);
    }

    // Changed behind the process's back while no holder lives.
    writeSetting (scopeFile(), "editor.visualizerId", "lissajous");

    Window<SkinPreference> editor;
    Window<ScopePreference> scope;
    EXPECT_EQ (editor.shared->getIdentifier(), "ember-walnut");
    EXPECT_EQ (scope.shared->getView(), 1);
}
} // namespace
