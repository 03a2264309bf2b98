#pragma once

// How a page of the main window, or a window opened from it, takes part in the
// run. The main window calls each part at these moments; a part overrides the
// ones it needs and reads the session and the reference lists from the
// ShellContext it was built with.
//
// What a page does when it is opened is the page's own: the entry page starts
// a new entry (the default plate from the tree and the toolbar; on F8 the card
// number and plate emptied and the plate focused), the release page hides its
// confirmation and focuses the card number (on F9 the plate, emptied with the
// card number).
class ShellPart
{
public:
    // How the operator reached a page or window.
    enum class Opening
    {
        Navigation, // the tree, the toolbar, the menu, or the preparation
        ShortcutKey, // F5, F8, F9
    };

    virtual ~ShellPart() = default;

    // The login values are set and the connection is the one the run works on:
    // the preparation's counters went through. Once per run.
    virtual void sessionReady() { }
    // The categories, units and accounts are in the context. Once per run.
    virtual void referenceListsLoaded() { }
    // Brought to the top (a page) or shown (a window).
    virtual void opened(Opening /*how*/) { }
    // The operator clicked in the navigation tree, on whatever entry; comes
    // before the entry's page is opened.
    virtual void treeClicked() { }
    // The main window became the active window; not when a box of its own closed.
    virtual void mainWindowActivated() { }
};
