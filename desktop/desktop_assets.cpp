// desktop_assets: what an installed program carries besides itself, made
// from the program's own run at build time.
//
//   desktop_assets PROGRAM TRACE FRAME OUTPUT TITLE SUMMARY
//
// TRACE is the start of a headless run's trace, whose CreateWindowExA line
// gives the window's caption; FRAME is a PNG capture of the run. Writes
// OUTPUT/PROGRAM.desktop, a desktop entry named "TITLE (PROGRAM)" whose
// comment is the summary and the caption in UTF-8, and
// OUTPUT/icons/NxN/apps/PROGRAM.png for each icon size: the middle square
// of the frame, each icon pixel the average of the frame's pixels it
// covers. OUTPUT/PROGRAM.ico holds the same icons, and two smaller ones, for
// the Windows programs. Exit code 1, with one line, when anything is
// missing.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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

// The image as the bytes of a PNG file.
std::vector<png_byte> pngBytes(const Rgb& rgb, const fs::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgb.width);
    image.height = static_cast<png_uint_32>(rgb.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.bytes.data(), 0, nullptr))
        fail(file.string() + ": " + image.message);
    std::vector<png_byte> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.bytes.data(), 0, nullptr))
        fail(file.string() + ": " + image.message);
    bytes.resize(size);
    return bytes;
}

void writeFile(const std::vector<png_byte>& bytes, const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) fail(file.string() + ": could not be written");
}

// An icon file of PNG images, one an entry, as Windows reads them from
// Vista on: a 6-byte header, a 16-byte entry an image (a side of 256 is
// written as 0), then the images.
std::vector<png_byte> icoBytes(const std::vector<std::pair<int, std::vector<png_byte>>>& images) {
    std::vector<png_byte> out;
    const auto add16 = [&](unsigned value) {
        out.push_back(static_cast<png_byte>(value & 0xFF));
        out.push_back(static_cast<png_byte>(value >> 8 & 0xFF));
    };
    const auto add32 = [&](unsigned long value) {
        add16(static_cast<unsigned>(value & 0xFFFF));
        add16(static_cast<unsigned>(value >> 16 & 0xFFFF));
    };
    add16(0);  // reserved
    add16(1);  // an icon, not a cursor
    add16(static_cast<unsigned>(images.size()));
    unsigned long offset = 6 + 16 * images.size();
    for (const auto& [size, png] : images) {
        out.push_back(static_cast<png_byte>(size >= 256 ? 0 : size));
        out.push_back(static_cast<png_byte>(size >= 256 ? 0 : size));
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        add16(1);          // colour planes
        add16(32);         // bits a pixel
        add32(png.size());
        add32(offset);
        offset += png.size();
    }
    for (const auto& image : images)
        out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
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
    if (argc != 7) fail("usage: desktop_assets PROGRAM TRACE FRAME OUTPUT TITLE SUMMARY");
    const std::string program = argv[1];
    const fs::path output = argv[4];
    const std::string title = argv[5];
    const std::string summary = argv[6];
    const std::string caption = captionFrom(argv[2]);
    const Rgb frame = readPng(argv[3]);

    fs::create_directories(output);
    std::ofstream entry(output / (program + ".desktop"));
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << title << " (" << program << ")\n"
          << "Comment=" << summary << " (window: " << caption << ")\n"
          << "Exec=" << program << "\n"
          << "Icon=" << program << "\n"
          << "Terminal=false\n"
          << "Categories=Education;Math;\n";
    entry.close();
    if (!entry) fail((output / (program + ".desktop")).string() + ": could not be written");

    std::vector<std::pair<int, std::vector<png_byte>>> icoImages;
    for (int size : {16, 32}) icoImages.emplace_back(size, pngBytes(icon(frame, size), output));
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path file = output / "icons" / folder / "apps" / (program + ".png");
        std::vector<png_byte> png = pngBytes(icon(frame, size), file);
        writeFile(png, file);
        icoImages.emplace_back(size, std::move(png));
    }
    writeFile(icoBytes(icoImages), output / (program + ".ico"));
    return 0;
}
