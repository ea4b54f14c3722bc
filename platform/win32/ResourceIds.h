#pragma once

// Resource identifiers shared by corvalen.rc and the code. Explorer shows
// the icon with the lowest identifier as the program file's own.
#define CORVALEN_ICON 1
