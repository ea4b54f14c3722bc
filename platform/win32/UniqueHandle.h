#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// A Windows handle with one owner, which frees it with the function that
// goes with its kind when it is replaced or goes out of scope.
template <auto Free>
struct HandleDeleter
{
    template <typename Handle>
    void operator()(Handle handle) const
    {
        Free(handle);
    }
};

template <typename Handle, auto Free>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Free>>;

using UniqueFont = UniqueHandle<HFONT, DeleteObject>;
using UniqueIcon = UniqueHandle<HICON, DestroyIcon>;
// A handle of the kernel's (a process, a thread, an event, a job), as long
// as no function that gives it answers INVALID_HANDLE_VALUE for a failure.
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseHandle>;
