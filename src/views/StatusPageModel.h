// What the copier status page shows, decided without widgets: the nine
// display texts by control id, the three progress bars with their scaling,
// the copier picture chosen from the picture table by copier type and state
// code, the signal image and the pause overlay, whether the picture needs a
// redraw, and the error beep with its desktop notification. The page widget
// refreshes it once a second and sets only what changed.
#pragma once

#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "views/CopierStatus.h"
#include "base/PictureIds.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

// One static text of the page. changed: it differs from the text of the
// refresh before (the first refresh compares with the empty text).
struct PageText
{
    int controlId = 0;
    std::string text;
    bool changed = false;
};

// One progress bar: range 0 to maximum (at most 65535 after scaling, as
// the bar holds 16-bit ranges) and its position, held within the range.
// A bar starts at 0 to 100, position 0, as the control does. A maximum of 0
// is an empty bar (the widget must not show it as a busy indicator).
struct PageBar
{
    int controlId = 0;
    std::uint32_t maximum = 100;
    std::uint32_t position = 0;
    bool rangeChanged = false;
    bool positionChanged = false;
};

struct BarSetting
{
    std::uint32_t maximum = 0;
    std::uint32_t position = 0;
    friend bool operator==(const BarSetting&, const BarSetting&) = default;
};

// Where the picture, the signal image and the pause overlay go, for a
// picture frame rectangle in page coordinates.
struct PictureLayout
{
    int pictureX = 0, pictureY = 0; // the picture's top-left corner (also the overlay's)
    int signalX = 0, signalY = 0;   // the signal image's top-left corner
    int signalImage = 0;            // 0: none
    bool pauseOverlay = false;      // draw image 2 at the picture's corner
};

class CStatusPageModel
{
public:
    static constexpr int kCopierTypes = 15;
    static constexpr int kStateCodes = 128;
    using PictureTable = std::array<std::array<std::uint16_t, kStateCodes>, kCopierTypes>;

    // The catalog supplies the tray, storage and printing-job texts and the
    // notification's title; it must outlive the model.
    explicit CStatusPageModel(const CMessageCatalog& catalog);

    // The once-a-second refresh while the page is active and the frame not
    // minimised: the texts and bars, then the picture and signal.
    void Refresh(const CCopierStatus& status)
    {
        UpdateTexts(status);
        UpdatePicture(status);
    }
    void UpdateTexts(const CCopierStatus& status);
    void UpdatePicture(const CCopierStatus& status);

    // Once a second while the page is active, minimised or not, on the state
    // of the last refresh: in a state of code 0x20 or more and with the beep
    // switch on, beeps; and when the copier has newly entered such a state
    // (a state code not yet announced), posts one desktop notification with
    // the state text. With the switch off nothing sounds or shows.
    void BeepIfError(bool beepOnError, IAlert& alert);

    // The nine texts, in the order 1033, 1039, 1034, 1193, 1196, 1200, 1199,
    // 1197, 1198; Text() of another id is the empty text.
    [[nodiscard]] const std::array<PageText, 9>& Texts() const { return mTexts; }
    [[nodiscard]] const PageText* FindText(int controlId) const;
    [[nodiscard]] const std::string& Text(int controlId) const;
    // The bars 1194 (ripping), 1192 (storage), 1195 (second storage).
    [[nodiscard]] const std::array<PageBar, 3>& Bars() const { return mBars; }
    [[nodiscard]] const PageBar* FindBar(int controlId) const;

    // The picture: the bitmap the table names for the last state, and the
    // one loaded (both 151 at first). PictureReload(): the last refresh
    // changed the bitmap, so load LoadedPictureId() into the picture now.
    // RedrawPicture(): the picture frame's rectangle must be invalidated
    // (with erasing) and repainted.
    [[nodiscard]] std::uint16_t PictureId() const { return mPictureId; }
    [[nodiscard]] std::uint16_t LoadedPictureId() const { return mLoadedPictureId; }
    [[nodiscard]] bool PictureReload() const { return mPictureReload; }
    [[nodiscard]] bool RedrawPicture() const { return mRedraw; }
    // Low byte: the signal image (0-3); bits 8-11: the pause overlay.
    [[nodiscard]] std::uint32_t Signal() const { return mSignal; }
    [[nodiscard]] int SignalImage() const { return static_cast<int>(mSignal & 0xFF); }
    [[nodiscard]] bool PauseOverlay() const { return (mSignal & 0xF00) != 0; }
    [[nodiscard]] std::uint32_t CurrentStateBits() const { return mCurrentStateBits; }
    [[nodiscard]] std::uint32_t CurrentType() const { return mCurrentType; }

    // Where to paint in a frame of (left, top, width, height), for a picture
    // of width x height (the one loaded, or the bitmap itself when the
    // picture could not be loaded: the same place).
    [[nodiscard]] PictureLayout Layout(int left, int top, int width, int height, int pictureWidth,
                                       int pictureHeight) const;

    // The rules themselves, for the widget and the tests.
    // A bar of total T showing value V: T below 0x10000 as it is; below
    // 0x1000000 both divided by 256; else by 65536. The position is held
    // within the range.
    [[nodiscard]] static BarSetting ScaleBar(std::uint32_t total, std::uint32_t value);
    // The storage bar: total and used scaled the same way (a total of 0
    // becomes 100), the used share rounded to a whole percent; 99 percent or
    // more fills the bar.
    [[nodiscard]] static BarSetting StorageBar(std::uint32_t total, std::uint32_t free);
    // The picture of a copier type (0-14; 15, which no model has, shows the
    // emblem of an unknown copier) in a state code (0-127).
    [[nodiscard]] static std::uint16_t PictureFor(std::uint32_t copierType, std::uint32_t stateCode);
    [[nodiscard]] static const PictureTable& Pictures();
    // The signal image of a state word AND 0xFF00; none for the words that
    // leave the signal as it is (unknown codes, the words with bit 15).
    [[nodiscard]] static std::optional<int> SignalFor(std::uint32_t stateBits);
    // State codes at or above this sound the error beep.
    static constexpr std::uint32_t kFirstErrorCode = 0x20;

private:
    void SetText(std::size_t index, std::string text);
    void SetBar(std::size_t index, BarSetting setting, bool setRange);

    const CMessageCatalog& mCatalog;
    std::array<PageText, 9> mTexts;
    std::array<PageBar, 3> mBars;

    std::uint32_t mCurrentStateBits = 0;
    std::uint32_t mLastStateBits = 0;
    std::uint32_t mCurrentType = 0;
    std::uint32_t mLastType = 0;
    std::uint16_t mPictureId = kBmpUnknownCopier;
    std::uint16_t mLoadedPictureId = kBmpUnknownCopier;
    std::uint32_t mSignal = 0;
    bool mPictureReload = false;
    bool mRedraw = false;

    std::string mStateText;                       // slot 1 at the last refresh
    std::optional<std::uint32_t> mAnnouncedState; // the error state bits last notified
};

} // namespace kestrel
