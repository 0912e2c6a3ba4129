#include "UI/Controls/WindowVisibility.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace vornith::ui
{
namespace
{
/** What XCB hands back (replies, events, errors) is the caller's to free. */
struct FreeWithC
{
    void operator() (void* allocated) const noexcept { std::free (allocated); }
};
template <typename Answer>
using Owned = std::unique_ptr<Answer, FreeWithC>;

constexpr uint32_t watchedEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;
} // namespace

/** The connection and what its events said. XCB returns an error to the
    request that caused it, or as an event when nobody waits for it, on this
    connection alone: a host may destroy its windows, and the editor's inside
    them, at any time, and the errors that brings are dropped here without
    touching the process's Xlib error handler, which the host and JUCE own
    and may be swapping on other threads. */
struct WindowVisibility::Connection
{
    /** What the events said about one window. */
    struct Watched
    {
        std::vector<xcb_window_t> ancestors; // parent first, the screen's root left out
        bool mapped = true;                  // the window itself: its owner asked for it shown
        bool ancestorsShown = true;          // its parent is viewable
    };

    xcb_connection_t* link;
    std::map<xcb_window_t, Watched> windows;
    std::map<xcb_window_t, uint32_t> selected;
    // Windows the server said lie fully under others. A window drawn with an
    // alpha channel (as JUCE's are) inside one without is composited apart
    // and never told it is covered, so its ancestors are asked as well: a
    // window lies inside its parent, and is covered when that is.
    std::set<xcb_window_t> covered;

    Connection() : link (xcb_connect (nullptr, nullptr)) {}

    // A connection that failed is still XCB's to free.
    ~Connection() { xcb_disconnect (link); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool usable() const { return xcb_connection_has_error (link) == 0; }

    /** Listens to the window's events; false when the server refused. */
    bool select (xcb_window_t window, uint32_t mask)
    {
        const auto found = selected.find (window);
        const uint32_t current = found != selected.end() ? found->second : 0;
        const uint32_t wanted = current | mask;
        if (wanted == current)
            return true;
        const Owned<xcb_generic_error_t> error {
            xcb_request_check (link, xcb_change_window_attributes_checked (link, window, XCB_CW_EVENT_MASK, &wanted))
        };
        if (error != nullptr)
            return false;
        selected[window] = wanted;
        return true;
    }

    /** Records the window's ancestors and listens to their mapping; false
        when the server does not know the window (yet, or any more). */
    bool walkAncestors (xcb_window_t window, Watched& watched)
    {
        watched.ancestors.clear();
        for (auto current = window;;)
        {
            xcb_generic_error_t* error = nullptr;
            const Owned<xcb_query_tree_reply_t> tree { xcb_query_tree_reply (link, xcb_query_tree (link, current), &error) };
            std::free (error);
            if (tree == nullptr)
                return false;
            if (tree->parent == XCB_NONE || tree->parent == tree->root)
                break;
            if (! select (tree->parent, watchedEvents))
                return false;
            watched.ancestors.push_back (tree->parent);
            current = tree->parent;
        }
        watched.ancestorsShown = parentViewable (watched);
        return true;
    }

    /** Whether the window's parent is viewable; true when that cannot be
        read, so a question the server cannot answer never hides the editor. */
    bool parentViewable (const Watched& watched)
    {
        if (watched.ancestors.empty())
            return true;
        xcb_generic_error_t* error = nullptr;
        const Owned<xcb_get_window_attributes_reply_t> attributes {
            xcb_get_window_attributes_reply (link, xcb_get_window_attributes (link, watched.ancestors.front()), &error)
        };
        std::free (error);
        return attributes == nullptr || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::map<xcb_window_t, Watched>::iterator watch (xcb_window_t window)
    {
        Watched watched;
        if (! select (window, watchedEvents) || ! walkAncestors (window, watched))
            return windows.end();
        return windows.insert_or_assign (window, std::move (watched)).first;
    }

    void recheckAncestors()
    {
        for (auto& entry : windows)
            entry.second.ancestorsShown = parentViewable (entry.second);
    }

    /** After a window moved to another parent: a window whose ancestors
        cannot be read again is forgotten, and watched anew at the next
        question, rather than kept with what it knew before. */
    void rewalkAncestors()
    {
        for (auto entry = windows.begin(); entry != windows.end();)
            entry = walkAncestors (entry->first, entry->second) ? std::next (entry) : windows.erase (entry);
    }

    bool isCovered (xcb_window_t window, const Watched& watched) const
    {
        if (covered.empty())
            return false;
        if (covered.count (window) != 0)
            return true;
        for (auto ancestor : watched.ancestors)
            if (covered.count (ancestor) != 0)
                return true;
        return false;
    }

    bool isAncestorOfAny (xcb_window_t window) const
    {
        for (const auto& entry : windows)
            if (std::find (entry.second.ancestors.begin(), entry.second.ancestors.end(), window) != entry.second.ancestors.end())
                return true;
        return false;
    }

    void mappingChanged (xcb_window_t window, bool mapped)
    {
        if (auto found = windows.find (window); found != windows.end())
            found->second.mapped = mapped;
        if (isAncestorOfAny (window))
            recheckAncestors();
    }

    void forget (xcb_window_t window)
    {
        windows.erase (window);
        selected.erase (window);
        covered.erase (window);
    }

    // An error (type 0) about a request nobody waited for arrives here too;
    // like every other kind nobody listens to, it is dropped.
    void handle (const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f)
        {
            case XCB_VISIBILITY_NOTIFY:
            {
                const auto& visibility = reinterpret_cast<const xcb_visibility_notify_event_t&> (event);
                if (visibility.state == XCB_VISIBILITY_FULLY_OBSCURED)
                    covered.insert (visibility.window);
                else
                    covered.erase (visibility.window);
                break;
            }
            case XCB_MAP_NOTIFY:
                mappingChanged (reinterpret_cast<const xcb_map_notify_event_t&> (event).window, true);
                break;
            case XCB_UNMAP_NOTIFY:
                mappingChanged (reinterpret_cast<const xcb_unmap_notify_event_t&> (event).window, false);
                break;
            case XCB_REPARENT_NOTIFY:
                rewalkAncestors();
                break;
            case XCB_DESTROY_NOTIFY:
                forget (reinterpret_cast<const xcb_destroy_notify_event_t&> (event).window);
                break;
            default:
                break;
        }
    }

    /** Takes in what arrived without asking the server anything. */
    void takeEvents()
    {
        while (const Owned<xcb_generic_event_t> event { xcb_poll_for_event (link) })
            handle (*event);
    }

    bool canBeSeen (xcb_window_t window)
    {
        takeEvents();
        // A connection the server dropped knows nothing more.
        if (! usable())
            return true;
        auto found = windows.find (window);
        if (found == windows.end())
        {
            // Not on the server yet (its owner has not sent it), or gone: it
            // counts as seen, and is watched from the next question on.
            found = watch (window);
            if (found == windows.end())
                return true;
        }
        const auto& watched = found->second;
        return watched.mapped && watched.ancestorsShown && ! isCovered (window, watched);
    }
};

WindowVisibility::WindowVisibility() = default;

WindowVisibility::~WindowVisibility() = default;

WindowVisibility::Connection* WindowVisibility::connectOnce()
{
    if (connection == nullptr && ! refused)
    {
        connection = std::make_unique<Connection>();
        if (! connection->usable())
        {
            connection.reset();
            refused = true;
        }
    }
    return connection.get();
}

bool WindowVisibility::canBeSeen (void* nativeWindow)
{
    if (nativeWindow == nullptr)
        return true;
    auto* server = connectOnce();
    return server == nullptr
           || server->canBeSeen ((xcb_window_t) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}
} // namespace vornith::ui
