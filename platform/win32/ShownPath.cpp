#include "ShownPath.h"

#include "launcher/ShownText.h"
#include "platform/win32/TextConversion.h"

std::wstring shownPath(const std::wstring &path)
{
    return toWide(readableName(fromWide(path)));
}
