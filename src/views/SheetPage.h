// A page of the main sheet as the tick drives it. The copier status page
// (index 0) and the job list page (index 1) implement it in core; their
// widgets only show what the page hands them and forward what the user
// does.
#pragma once

namespace kestrel {

// Main sheet page indexes; the tick and the frame step rely on them.
inline constexpr int kPageCopierStatus = 0;
inline constexpr int kPageJobList = 1;
inline constexpr int kSheetPages = 2;

class ISheetPage
{
public:
    virtual ~ISheetPage() = default;

    // The page has just been made the active one (also when the server
    // chooser asks it to refresh itself as if it had just been shown).
    virtual void OnSetActive() {}
    // The page is about to be left; false keeps the user on it.
    [[nodiscard]] virtual bool OnKillActive() { return true; }
    // The once-a-second refresh while this page is active: refresh from the
    // copier status record (not while minimised), sound the error beep
    // (also while minimised).
    virtual void OnceASecond(bool minimised) {}
    // Every tick while this page is active and the frame is not minimised.
    virtual void FrameStep() {}
    // A new job list was parsed into the job table while this page is
    // active (the job list page brings its rows up to date).
    virtual void JobTableChanged() {}
};

} // namespace kestrel
