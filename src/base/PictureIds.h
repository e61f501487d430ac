// The bitmap ids of the copier pictures, the signal images and the other
// program pictures, and the signal images' layout. Core and widgets name
// pictures by these (the controls' ids are in base/DialogIds.h).
#pragma once

#include <cstdint>

namespace kestrel {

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
