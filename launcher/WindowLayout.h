#pragma once

#include "launcher/Version.h"

// The launcher window's caption, client size, fonts and controls. Positions
// and sizes are in twips (1/1440 inch, 15 to the pixel at 96 dots per inch),
// from the top-left corner of the client area.
namespace WindowLayout {

struct TwipsRect
{
    int left;
    int top;
    int width;
    int height;
};

struct FontSpec
{
    const char *family;
    double pointSize;
    int weight;  // 400 regular, 700 bold
};

inline constexpr int TwipsPerInch = 1440;
// The dots per inch of a screen at 100 %, where a pixel is 15 twips.
inline constexpr int StandardDpi = 96;

// A length in twips as whole pixels at this many dots per inch, to the
// nearest pixel. Lengths in twips are never negative.
constexpr int toPixels(int twips, int dpi)
{
    return (twips * dpi + TwipsPerInch / 2) / TwipsPerInch;
}

inline constexpr const char *Caption = "Corvalen " CORVALEN_VERSION_TEXT;
inline constexpr int ClientWidth = 2670;
inline constexpr int ClientHeight = 4140;

inline constexpr FontSpec ButtonFont = {"MS Sans Serif", 13.5, 400};
inline constexpr FontSpec LabelFont = {"MS Sans Serif", 9.75, 700};

inline constexpr TwipsRect ComboGame = {120, 480, 2415, 315};
inline constexpr TwipsRect ComboSong = {120, 1320, 2415, 1425};
inline constexpr TwipsRect Start = {120, 3240, 2415, 495};
inline constexpr TwipsRect Label1 = {0, 120, 2655, 255};
inline constexpr TwipsRect Label2 = {0, 2880, 2655, 255};
inline constexpr TwipsRect Label3 = {0, 960, 2655, 255};
inline constexpr TwipsRect Label4 = {0, 3840, 2655, 375};

inline constexpr const char *StartCaption = "Launch M1";
inline constexpr const char *Label1Caption = "Select the game...";
inline constexpr const char *Label2Caption = "...and press this button.";
inline constexpr const char *Label3Caption = "...and song...";
inline constexpr const char *Label4Caption = "Use CTRL-C to stop M1.";

} // namespace WindowLayout
