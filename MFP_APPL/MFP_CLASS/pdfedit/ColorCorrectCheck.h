#pragma once

// Whether the image-fix window can correct a picture: not a PDF, not a
// 1-bit picture, and readable. The grids' tool button, the picture-view
// manager's task and the image-fix bridge ask the same question here.
// Reads the file; main thread or any one thread at a time per record.

struct PicData;

enum class ColorCorrectRefusal {
    None,       // it can be corrected
    FileType,   // a PDF
    Depth,      // 1-bit, or its depth cannot be read (not now, or not at all)
};

// Reads the picture's depth into `record` when it is not known yet (-1 when
// it cannot be read).
ColorCorrectRefusal colorCorrectRefusal(PicData& record);
