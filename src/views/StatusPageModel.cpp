// The copier status page's decisions (see StatusPageModel.h).
#include "views/StatusPageModel.h"

#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"

namespace kestrel {

namespace {

// Text and bar order.
enum TextIndex : std::size_t
{
    // The constructor pairs each value with the control id at the same place in kTextIds, so the
    // two lists must be reordered together.
    kTxStatusLine,
    kTxModel,
    kTxJobStorage,
    kTxRippingName,
    kTxPrintingJob,
    kTxSecondStorage,
    kTxStorage,
    kTxRippingPage,
    kTxRippingProgress,
};
constexpr std::array<int, 9> kTextIds = {
    kIdStatusStateLine,   kIdStatusModelText,    kIdStatusStorageLine,
    kIdStatusRippingName, kIdStatusPrintingText, kIdStatusSecondStorageText,
    kIdStatusStorageText, kIdStatusRippingPage,  kIdStatusRippingText};

enum BarIndex : std::size_t
{
    // Same pairing as the texts: the position here picks the control id from kBarIds and the slot
    // in mBars.
    kBarRipping,
    kBarStorage,
    kBarSecondStorage,
};
constexpr std::array<int, 3> kBarIds = {kIdStatusRippingBar, kIdStatusStorageBar, kIdStatusSecondStorageBar};

// The bitmap of each copier type, 0 to 14.
constexpr std::array<std::uint16_t, CStatusPageModel::kCopierTypes> kTypePictures = {
    kBmpUnknownCopier, // 0 unknown copier
    kBmpBrisaCL30,     // 1 Brisa CL-30/CL-35
    kBmpBrisaCL50,     // 2 Brisa CL-50/CL-55
    kBmpHalvard77,     // 3 Halvard 77
    kBmpHalvard76,     // 4 Halvard 76
    kBmpHalvard79,     // 5 Halvard 79/79S
    kBmpBrisaCL70,     // 6 Brisa CL-70
    kBmpBrisaCL80,     // 7 Brisa CL-80
    kBmpHalvard75,     // 8 Halvard 75
    kBmpMoretti,       // 9 Moretti copier
    kBmpBrisaCL70,     // 10 Brisa CL-70 (AFS)
    kBmpBrisaCL80,     // 11 Brisa CL-80 (AFS)
    kBmpHalvard79S,    // 12 Halvard 79S
    kBmpHalvard75,     // 13 Halvard 75
    kBmpHalvardD40,    // 14 Halvard D40
};

// Fills a whole row with the type's one bitmap, so at present the state code doesn't alter the
// picture: type 3 gives kBmpHalvard77 for code 0 as for code 127.
constexpr CStatusPageModel::PictureTable MakePictureTable()
{
    CStatusPageModel::PictureTable t{};
    for (std::size_t type = 0; type < t.size(); ++type)
        for (std::uint16_t& id : t[type])
            id = kTypePictures[type];
    return t;
}

constexpr CStatusPageModel::PictureTable kPictureTable = MakePictureTable();

// Bits 8 to 11 of the signal word: the pause overlay.
constexpr std::uint32_t kPauseOverlayBits = 0xF00;

} // namespace

CStatusPageModel::CStatusPageModel(const CMessageCatalog& catalog) : mCatalog(catalog)
{
    for (std::size_t i = 0; i < mTexts.size(); ++i)
        mTexts[i].controlId = kTextIds[i];
    for (std::size_t i = 0; i < mBars.size(); ++i)
        mBars[i].controlId = kBarIds[i];
}

const PageText* CStatusPageModel::FindText(int controlId) const
{
    for (const PageText& t : mTexts)
        if (t.controlId == controlId)
            return &t;
    return nullptr;
}

const std::string& CStatusPageModel::Text(int controlId) const
{
    // Static, so the reference returned for an unknown id stays valid after the call.
    static const std::string kNone;
    const PageText* t = FindText(controlId);
    return t ? t->text : kNone;
}

const PageBar* CStatusPageModel::FindBar(int controlId) const
{
    for (const PageBar& b : mBars)
        if (b.controlId == controlId)
            return &b;
    return nullptr;
}

void CStatusPageModel::SetText(std::size_t index, std::string text)
{
    PageText& t = mTexts[index];
    // The flag is worked out afresh on every call, so each text must be set just once per refresh;
    // a second call with the same text would clear the flag before the page has read it.
    t.changed = t.text != text;
    if (t.changed)
        t.text = std::move(text);
}

void CStatusPageModel::SetBar(std::size_t index, BarSetting setting, bool setRange)
{
    // With setRange false the old maximum stays and only the position moves: a ripping bar at 40
    // of 40 becomes 0 of 40.
    PageBar& b = mBars[index];
    b.rangeChanged = setRange && b.maximum != setting.maximum;
    if (setRange)
        b.maximum = setting.maximum;
    // Clamped against the maximum the bar now has, so the range must be stored first.
    const std::uint32_t position = std::min(setting.position, b.maximum);
    b.positionChanged = b.position != position;
    b.position = position;
}

// The total alone picks the divisor, so both figures shrink alike: 131072 with value 65536 becomes
// 512 with 256. The largest totals of both divided bands, 0xFFFFFF and 0xFFFFFFFF, come out as
// 65535.
BarSetting CStatusPageModel::ScaleBar(std::uint32_t total, std::uint32_t value)
{
    BarSetting s{total, value};
    if (total >= 0x1000000) {
        s = {total / 65536, value / 65536};
    } else if (total >= 0x10000) {
        s = {total / 256, value / 256};
    }
    s.position = std::min(s.position, s.maximum);
    return s;
}

BarSetting CStatusPageModel::StorageBar(std::uint32_t total, std::uint32_t free)
{
    std::uint32_t t = total;
    // When free exceeds total this wraps to a value larger than total: total 100 and free 101 give
    // 0xFFFFFFFF, which ends as a full bar.
    std::uint32_t used = total - free; // unsigned, as the server's figures say
    if (t >= 0x1000000) {
        t /= 65536;
        used /= 65536;
    } else if (t >= 0x10000) {
        t /= 256;
        used /= 256;
    }
    // Keeps the division below from dividing by zero; with total and free both 0 the bar is empty
    // in a range of 100.
    if (t == 0)
        t = 100;
    // The used share rounded to a whole percent. In 64 bits, so a free
    // figure above the total (used wrapped round) reads as a full store
    // rather than as a share that wrapped again.
    const std::uint64_t percent = (static_cast<std::uint64_t>(used) * 200 / t + 1) / 2;
    // Total 1000 with 335 free: used is 665, 665 * 200 / 1000 is 133, and (133 + 1) / 2 gives 67
    // percent, so the position is 670. With 15 free the share comes to 99 percent and the position
    // jumps to 1000.
    const std::uint32_t position = percent >= 99 ? t : static_cast<std::uint32_t>(t * percent / 100);
    return {t, position};
}

std::uint16_t CStatusPageModel::PictureFor(std::uint32_t copierType, std::uint32_t stateCode)
{
    // Must come before the lookup, as the type indexes the table directly; the state code is
    // folded into 0 to 127 instead.
    if (copierType >= kCopierTypes)
        return kBmpUnknownCopier;
    return kPictureTable[copierType][stateCode % kStateCodes];
}

const CStatusPageModel::PictureTable& CStatusPageModel::Pictures()
{
    return kPictureTable;
}

// Expects the low byte already masked off, as the comparisons are with whole words: 0x3E00 gives
// the pause image, but 0x3E05 would match nothing. A word such as 0x2600 falls through to none,
// and UpdatePicture then keeps the image it had.
std::optional<int> CStatusPageModel::SignalFor(std::uint32_t stateBits)
{
    if (stateBits == 0x0000)
        return kSignalNone;
    if ((stateBits >= 0x1000 && stateBits <= 0x1600) || stateBits == 0x1900 || stateBits == 0x2300)
        return kSignalRun;
    if (stateBits == 0x3E00)
        return kSignalPause;
    if (stateBits == 0x1700 || stateBits == 0x1800 || (stateBits >= 0x2000 && stateBits <= 0x2200) ||
        stateBits == 0x2400 || stateBits == 0x2500 || (stateBits >= 0x3000 && stateBits <= 0x3D00) ||
        stateBits == 0x3F00)
        return kSignalWarning;
    return std::nullopt;
}

void CStatusPageModel::UpdateTexts(const CCopierStatus& status)
{
    const std::string& pause = status.Text(kSlotPause);
    SetText(kTxStatusLine, pause + (pause.empty() ? "" : ", ") + status.Text(kSlotState));

    // One line a tray: name, colon, tab, paper, tab, loaded or empty.
    const std::string loaded = CatalogText(mCatalog, kMiscTrayLoaded);
    const std::string empty = CatalogText(mCatalog, kMiscTrayEmpty);
    std::string trays;
    for (std::size_t i = 0; i < status.trayCount(); ++i)
        trays += status.TrayName(status.trayCode(i)) + ":\t" + status.PaperName(status.trayPaper(i)) + "\t" +
                 (status.trayLoaded(i) != 0 ? loaded : empty) + "\n";
    SetText(kTxModel, status.Text(kSlotModel) + "\n\n" + trays);

    auto format = [this](const CatalogEntry& e, std::initializer_list<FormatArg> args) {
        return FormatChecked(CatalogText(mCatalog, e), args);
    };
    SetText(kTxJobStorage, format(kMiscJobStorageFormat, {status.Text(kSlotJobStorage)}));
    // The printing job box shows only while the job being printed has a page figure.
    if (!status.Text(kSlotPrintFigure2).empty())
        SetText(kTxPrintingJob, format(kMiscPrintingJobFormat,
                                       {status.Text(kSlotPrintingName), status.Text(kSlotPrintingState),
                                        status.Text(kSlotPrintFigure1), status.Text(kSlotPrintFigure2),
                                        status.Text(kSlotPrintFigure3)}));
    else
        SetText(kTxPrintingJob, {});
    // Has to be set before the ripping bar below, which reads this stored text to tell whether a
    // job is being ripped.
    SetText(kTxRippingName, status.Text(kSlotRippingName));
    SetText(kTxRippingPage, status.Text(kSlotRippingPage));
    SetText(kTxRippingProgress, status.Text(kSlotRippingProgress));
    if (!status.Text(kSlotStorage).empty())
        SetText(kTxStorage, format(kMiscStorageFormat, {status.Text(kSlotStorage)}));
    else
        SetText(kTxStorage, {});
    SetText(kTxSecondStorage, status.Text(kSlotSecondStorage));

    // Without a ripping job only the position goes back to 0; the range stays.
    if (!mTexts[kTxRippingName].text.empty())
        SetBar(kBarRipping, ScaleBar(status.RippingJobCount(), status.rippingDone()), true);
    else
        SetBar(kBarRipping, {0, 0}, false);
    SetBar(kBarStorage, StorageBar(status.storageTotal(), status.storageFree()), true);
    // Used space is passed as the value. Unlike the storage bar there is no rounding to percent,
    // and a total of 0 gives a maximum of 0.
    SetBar(kBarSecondStorage,
           ScaleBar(status.secondStorageTotal(), status.secondStorageTotal() - status.secondStorageFree()),
           true);
}

void CStatusPageModel::UpdatePicture(const CCopierStatus& status)
{
    // Taken before the overlay bits are stripped, so a pause that simply continues causes no
    // redraw: 0xF02 becomes 2, gets the overlay again below and equals the old value.
    const std::uint32_t oldSignal = mSignal;
    mSignal &= 0xFF;
    mCurrentStateBits = status.stateWord() & 0xFF00;
    mCurrentType = status.copierType();
    // Kept for BeepIfError, which has no status record to read and uses the state and text of this
    // refresh.
    mStateText = status.Text(kSlotState);

    // Picture and signal follow the state code and the type only: a change
    // of the state word's low byte (a paper or tray code) leaves them.
    if (mCurrentStateBits != mLastStateBits || mCurrentType != mLastType) {
        // The remembered values start at 0, so a first refresh with type 0 and state 0 skips this
        // block and keeps the initial emblem and empty signal.
        mLastStateBits = mCurrentStateBits;
        mLastType = mCurrentType;
        mPictureId = PictureFor(mCurrentType, (status.stateWord() & 0x7F00) / 256);
        if (std::optional<int> image = SignalFor(mCurrentStateBits))
            mSignal = static_cast<std::uint32_t>(*image);
    }
    // Outside the block above, because a pause can begin or end while state code and type stay the
    // same.
    if (status.pauseBits() != 0)
        mSignal |= kPauseOverlayBits;

    // Compared before the id is recorded as loaded two lines down, so the reload flag holds for
    // one refresh only and the view must act on it then.
    mPictureReload = mPictureId != mLoadedPictureId;
    mRedraw = mPictureReload || mSignal != oldSignal;
    mLoadedPictureId = mPictureId;
}

void CStatusPageModel::BeepIfError(bool beepOnError, IAlert& alert)
{
    // Drops bit 15, so 0xA000 counts as code 0x20 and is an error like 0x2000.
    const std::uint32_t code = (mCurrentStateBits / 256) & 0x7F;
    const bool error = code >= kFirstErrorCode;
    if (!error) {
        // Forgetting the state here, ahead of the switch test, lets the same error be notified
        // again once the copier has left it and come back, even if it left while the switch was
        // off.
        mAnnouncedState.reset();
        return;
    }
    // Returns without recording the state, so an error that began with the switch off is still
    // notified on the first call after it is turned on.
    if (!beepOnError)
        return;
    alert.Beep();
    // The beep repeats on every call, the notification does not. Only the last state is
    // remembered, so going from one error to another and back notifies each time.
    if (mAnnouncedState != mCurrentStateBits) {
        mAnnouncedState = mCurrentStateBits;
        alert.Notify(CatalogText(mCatalog, kMiscTitle), mStateText);
    }
}

PictureLayout CStatusPageModel::Layout(int left, int top, int width, int height, int pictureWidth,
                                       int pictureHeight) const
{
    PictureLayout l;
    // Picture and signal share the frame's centre. A frame at 10, 20 of 200 x 160 has its centre
    // at 110, 100, so a 128 x 128 picture starts at 46, 36 and the signal at 86, 76. A picture
    // larger than the frame starts outside it.
    const int cx = left + width / 2;
    const int cy = top + height / 2;
    l.pictureX = cx - pictureWidth / 2;
    l.pictureY = cy - pictureHeight / 2;
    l.signalX = cx - kSignalImageSize / 2;
    l.signalY = cy - kSignalImageSize / 2;
    l.signalImage = SignalImage();
    l.pauseOverlay = PauseOverlay();
    return l;
}

} // namespace kestrel
