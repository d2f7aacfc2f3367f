/*
 * Decodes a GIF into whole-canvas pictures, one for each frame, as a viewer would show them.
 * giflib reads the entire file first; then each frame is painted over a running picture, copied
 * out, and its disposal applied to give the next frame its start. A file that cannot be opened or
 * read returns with an error and no frames, while a bad colour index sets the error and decoding
 * goes on.
 */
#include "gif_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace testing_support {

Gif readGif(const std::filesystem::path& file) {
    Gif gif;
    int code = 0;
    GifFileType* in = DGifOpenFileName(file.c_str(), &code);
    if (!in) {
        gif.error = GifErrorString(code);
        return gif;
    }
    if (DGifSlurp(in) == GIF_ERROR) {
        // The error is read before the close, which frees the structure holding it.
        gif.error = GifErrorString(in->Error);
        DGifCloseFile(in, &code);
        return gif;
    }
    gif.width = in->SWidth;
    gif.height = in->SHeight;
    // A viewer starts from the background, which with no global table is
    // taken as black here.
    Image picture{gif.width, gif.height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(gif.width) * gif.height, 0)};
    for (int i = 0; i < in->ImageCount; ++i) {
        const SavedImage& image = in->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                gif.loops = true;
        }
        GraphicsControlBlock control{};
        // Zero is a valid colour index, so without this a frame that has no control block would
        // treat colour 0 as transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(in, i, &control);
        const GifImageDesc& desc = image.ImageDesc;
        // A frame's own table takes precedence over the global one; with neither, the pointer is
        // null.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : in->SColorMap;
        GifFrame frame;
        frame.delay = control.DelayTime;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.colourCount = colours ? colours->ColorCount : 0;
        // Kept from before painting, for a frame that asks for the previous picture to be
        // restored.
        const Image before = picture;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                const int px = desc.Left + x, py = desc.Top + y;
                // Tested before the table's range, so a transparent index may lie outside the
                // table. Skipped pixels keep what earlier frames left.
                if (index == control.TransparentColor || px >= gif.width || py >= gif.height)
                    continue;
                if (!colours || index >= colours->ColorCount) {
                    gif.error = "frame " + std::to_string(i) + ": a colour outside its table";
                    continue;
                }
                const GifColorType c = colours->Colors[index];
                // Packed as 0x00RRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
                picture.pixels[static_cast<std::size_t>(py) * gif.width + px] =
                    std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
        }
        frame.picture = picture;
        gif.frames.push_back(std::move(frame));
        // What the frame leaves for the next one.
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            picture = before;
        } else if (control.DisposalMode == DISPOSE_BACKGROUND) {
            // Clears only the frame's own rectangle, cut to the canvas: left 6 and width 8 on a
            // canvas 10 wide clears columns 6 to 9.
            for (int y = desc.Top; y < std::min(desc.Top + desc.Height, gif.height); ++y)
                for (int x = desc.Left; x < std::min(desc.Left + desc.Width, gif.width); ++x)
                    picture.pixels[static_cast<std::size_t>(y) * gif.width + x] = 0;
        }
    }
    DGifCloseFile(in, &code);
    return gif;
}

}  // namespace testing_support
