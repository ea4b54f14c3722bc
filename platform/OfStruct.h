#pragma once

#include <cstddef>
#include <cstdint>

// The record a file probe fills in, with the fields, sizes and layout of the
// Windows OFSTRUCT, so that the Windows build can hand it to OpenFile as is.
struct OfStruct
{
    static constexpr std::size_t MaxPathName = 128;

    std::uint8_t cBytes = 0;      // size of the record
    std::uint8_t fFixedDisk = 0;  // non-zero when the file is on a fixed disk
    std::uint16_t nErrCode = 0;   // error code when the probe failed
    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
    char szPathName[MaxPathName] = {};  // the path found, in the system's 8-bit code page
};

static_assert(sizeof(OfStruct) == 136, "OfStruct must keep the size of OFSTRUCT");
static_assert(offsetof(OfStruct, nErrCode) == 2 && offsetof(OfStruct, szPathName) == 8,
              "OfStruct must keep the layout of OFSTRUCT");
