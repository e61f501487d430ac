// The copier status page's dialog template and control ids, and the bitmap
// ids of the copier pictures, the signal images and the other program
// pictures. Core and widgets name controls and pictures by these.
#pragma once

#include <cstdint>

namespace kestrel {

// Dialog template of the copier status page.
inline constexpr int kDlgCopierStatus = 103;

// Controls of the copier status page.
inline constexpr int kIdPauseButton = 1079;
inline constexpr int kIdResumeButton = 1080;
inline constexpr int kIdPrintingJobText = 1196;     // the job being printed
inline constexpr int kIdRippingJobName = 1193;      // the job being ripped
inline constexpr int kIdRippingPageText = 1197;     // "Page n"
inline constexpr int kIdRippingProgressText = 1198; // "done / count"
inline constexpr int kIdRippingBar = 1194;
inline constexpr int kIdJobStorageLine = 1034;
inline constexpr int kIdStorageText = 1199;
inline constexpr int kIdStorageBar = 1192;
inline constexpr int kIdSecondStorageText = 1200; // hidden
inline constexpr int kIdSecondStorageBar = 1195;  // hidden
inline constexpr int kIdStatusLine = 1033;        // pause and state line
inline constexpr int kIdPictureFrame = 1038;      // hidden frame the picture is centred in
inline constexpr int kIdModelText = 1039;         // model name and trays

// Bitmaps. The copier pictures are 128 x 128 pixels, 8 bits per pixel.
inline constexpr std::uint16_t kBmpBrisaCL80 = 137;
inline constexpr std::uint16_t kBmpHalvard75 = 143;
inline constexpr std::uint16_t kBmpHalvard76 = 144;
inline constexpr std::uint16_t kBmpHalvard79 = 145;
inline constexpr std::uint16_t kBmpBrisaCL30 = 148;
inline constexpr std::uint16_t kBmpBrisaCL50 = 149;
inline constexpr std::uint16_t kBmpBrisaCL70 = 150;
inline constexpr std::uint16_t kBmpUnknownCopier = 151; // the emblem
inline constexpr std::uint16_t kBmpHalvard77 = 152;
inline constexpr std::uint16_t kBmpMoretti = 188;
inline constexpr std::uint16_t kBmpHalvardD40 = 190;
inline constexpr std::uint16_t kBmpHalvard79S = 191;
inline constexpr std::uint16_t kBmpWizard = 208; // the calibration wizard's picture
inline constexpr std::uint16_t kBmpAbout = 209;  // the About dialog's picture
// The signal image list: eight images of 48 x 48 side by side; pixels of the
// mask colour (red 0, green 128, blue 128) are transparent.
inline constexpr std::uint16_t kBmpSignals = 214;
inline constexpr int kSignalImageSize = 48;
inline constexpr int kSignalImageCount = 8;
inline constexpr std::uint32_t kSignalMaskRgb = 0x008080;

// Images of the signal list.
inline constexpr int kSignalNone = 0;
inline constexpr int kSignalRun = 1;     // green run arrow
inline constexpr int kSignalPause = 2;   // yellow pause bars (also the pause overlay)
inline constexpr int kSignalWarning = 3; // red-edged warning triangle

} // namespace kestrel
