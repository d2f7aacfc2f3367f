// desktop_assets: what an installed program carries besides itself, made
// from the program's own run at build time.
//
//   desktop_assets PROGRAM TRACE FRAME OUTPUT
//
// TRACE is the start of a headless run's trace, whose CreateWindowExA line
// gives the window's caption; FRAME is a PNG capture of the run. Writes
// OUTPUT/PROGRAM.desktop, a desktop entry whose comment is the caption in
// UTF-8, and OUTPUT/icons/NxN/apps/PROGRAM.png for each icon size: the
// middle square of the frame, each icon pixel the average of the frame's
// pixels it covers. Exit code 1, with one line, when anything is missing.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kIconSizes[] = {48, 64, 128, 256};

[[noreturn]] void fail(const std::string& line) {
    std::fprintf(stderr, "desktop_assets: %s\n", line.c_str());
    std::exit(1);
}

// The bytes of the trace's quoted text that starts at `at` (just after the
// opening quote): \xNN is the byte NN.
std::string unquote(const std::string& line, std::size_t at) {
    std::string bytes;
    for (std::size_t i = at; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
            bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += line[i];
        }
    }
    return bytes;
}

// The caption the program gave its window: the second text of its
// CreateWindowExA line (the first is the class name).
std::string captionFrom(const fs::path& trace) {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("CreateWindowExA(")) continue;
        std::size_t quote = line.find('"');
        for (int text = 0; text < 2 && quote != std::string::npos; ++text) {
            const std::string bytes = unquote(line, quote + 1);
            if (text == 1) return platform::utf8FromCp1250(bytes);
            // The quoted text ends at the first quote not written as \x22.
            quote = line.find('"', line.find('"', quote + 1) + 1);
        }
    }
    fail(trace.string() + ": no CreateWindowExA line with a caption");
}

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<png_byte> bytes;  // three a pixel, rows top to bottom
};

Rgb readPng(const fs::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        fail(file.string() + ": " + image.message);
    image.format = PNG_FORMAT_RGB;
    Rgb rgb{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<png_byte>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr))
        fail(file.string() + ": " + image.message);
    return rgb;
}

void writePng(const Rgb& rgb, const fs::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgb.width);
    image.height = static_cast<png_uint_32>(rgb.height);
    image.format = PNG_FORMAT_RGB;
    fs::create_directories(file.parent_path());
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.bytes.data(), 0, nullptr))
        fail(file.string() + ": " + image.message);
}

// The middle square of `frame`, brought down to `size` pixels a side.
Rgb icon(const Rgb& frame, int size) {
    const int side = std::min(frame.width, frame.height);
    const int left = (frame.width - side) / 2, top = (frame.height - side) / 2;
    Rgb out{size, size, std::vector<png_byte>(static_cast<std::size_t>(size) * size * 3)};
    for (int y = 0; y < size; ++y) {
        const int y0 = top + y * side / size, y1 = top + (y + 1) * side / size;
        for (int x = 0; x < size; ++x) {
            const int x0 = left + x * side / size, x1 = left + (x + 1) * side / size;
            unsigned long sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] +=
                            frame.bytes[(static_cast<std::size_t>(sy) * frame.width + sx) * 3 + c];
            const unsigned long count = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                out.bytes[(static_cast<std::size_t>(y) * size + x) * 3 + c] =
                    static_cast<png_byte>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) fail("usage: desktop_assets PROGRAM TRACE FRAME OUTPUT");
    const std::string program = argv[1];
    const fs::path output = argv[4];
    const std::string caption = captionFrom(argv[2]);
    const Rgb frame = readPng(argv[3]);

    fs::create_directories(output);
    std::ofstream entry(output / (program + ".desktop"));
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << program << "\n"
          << "Comment=" << caption << "\n"
          << "Exec=" << program << "\n"
          << "Icon=" << program << "\n"
          << "Terminal=false\n"
          << "Categories=Education;Graphics;\n";
    entry.close();
    if (!entry) fail((output / (program + ".desktop")).string() + ": could not be written");

    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        writePng(icon(frame, size), output / "icons" / folder / "apps" / (program + ".png"));
    }
    return 0;
}
