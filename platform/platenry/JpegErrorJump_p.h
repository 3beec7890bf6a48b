#pragma once

// libjpeg reports fatal errors through error_exit, which must not return.
// Both the page writer and the virtual scanner's image reader leave the
// failing call by longjmp to a setjmp in a frame that holds only plain data.
// Header-only and free of Qt: the SANE backend includes it too.

#include <csetjmp>
#include <cstdio>   // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

struct JpegErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void jumpOnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

// Installs the jump as the error handler of a compress or decompress object.
inline jpeg_error_mgr* jpegErrorJump(JpegErrorJump& error)
{
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    manager->error_exit = jumpOnJpegError;
    return manager;
}
