// The application icon: which handle LoadIconA gives for it, the pictures
// the layer draws for it, and the window it reaches through its class.
#include "user32/application_icon.h"

#include <gtest/gtest.h>

#include <set>

#include "core/handles.h"
#include "forwarding_backend.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

using ApplicationIcon = PlatformTest;

// Both conditions are tried one at a time: a null instance with another name, and the right name
// with a non-null instance. The null handle is checked apart from the table because a class
// without an icon carries exactly that value.
TEST_F(ApplicationIcon, IsTheSystemsIconForIdiApplicationOnly) {
    struct Case {
        const char* what;
        HINSTANCE instance;
        LPCSTR name;
        bool application;
    };
    const Case cases[] = {
        {"the system's application icon", nullptr, IDI_APPLICATION, true},
        {"another system icon", nullptr, MAKEINTRESOURCEA(32513), false},
        {"a program's own resource", makeHandle<HINSTANCE>(HandleKind::Instance, 0),
         IDI_APPLICATION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isApplicationIcon(LoadIconA(c.instance, c.name)), c.application);
    }
    EXPECT_FALSE(isApplicationIcon(nullptr));
}

// The opaque part's bounds in an image: left, top, right, bottom (half open).
struct Bounds {
    int left, top, right, bottom;
};

// Starts from inverted bounds, so the first opaque pixel sets all four sides. One opaque pixel at
// (3, 5) gives {3, 5, 4, 6}. An image with none keeps {size, size, 0, 0}, which passes the
// equal-margin checks below but fails the limit of n / 16.
Bounds opaqueBounds(const IconImage& image) {
    Bounds bounds{image.size, image.size, 0, 0};
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            // The alpha is the top byte. The index is widened before the multiplication, so it is
            // not computed in int.
            if (!(image.pixels[static_cast<std::size_t>(y) * image.size + x] >> 24)) continue;
            bounds = {std::min(bounds.left, x), std::min(bounds.top, y),
                      std::max(bounds.right, x + 1), std::max(bounds.bottom, y + 1)};
        }
    }
    return bounds;
}

TEST(ApplicationIconImages, AreARoundedTileWithTheGridInEachSize) {
    const auto& images = applicationIconImages();
    std::vector<int> sizes;
    for (const IconImage& image : images) sizes.push_back(image.size);
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));
    for (const IconImage& image : images) {
        SCOPED_TRACE(image.size);
        const int n = image.size;
        // This has to stop the test on failure, because at() and opaqueBounds() index by size
        // without checking the vector's length.
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(n) * n);
        std::set<std::uint32_t> colours;
        for (std::uint32_t pixel : image.pixels) {
            const std::uint32_t alpha = pixel >> 24;
            ASSERT_TRUE(alpha == 0 || alpha == 0xFF) << std::hex << pixel;
            // A transparent pixel carries no colour of its own.
            if (alpha == 0) {
                ASSERT_EQ(pixel, 0u);
            }
            // Every transparent pixel was just found to be 0, so transparency adds a single entry
            // to the set however many pixels have it.
            colours.insert(pixel);
        }
        const auto at = [&](int x, int y) {
            return image.pixels[static_cast<std::size_t>(y) * n + x];
        };
        // Rounded: the corners are see-through.
        for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
            EXPECT_EQ(at(x, y) >> 24, 0u) << x << ", " << y;
        // The tile sits in the middle, with equal margins of whole pixels.
        const Bounds bounds = opaqueBounds(image);
        // Since right is half open, n - right is the number of empty columns on that side: for n =
        // 16 a left of 1 needs a right of 15.
        EXPECT_EQ(bounds.left, n - bounds.right);
        EXPECT_EQ(bounds.top, n - bounds.bottom);
        EXPECT_EQ(bounds.left, bounds.top);
        EXPECT_GE(bounds.left, 1);
        // Integer division: sizes 16 and 24 both allow a margin of 1, so theirs is exactly one
        // pixel, while 128 allows up to 8.
        EXPECT_LE(bounds.left, n / 16);
        // The tile, its darker edge, the white grid and the marked corner.
        EXPECT_TRUE(colours.count(0xFFFFFFFF)) << "no grid";
        EXPECT_TRUE(colours.count(0xFF1F5C99)) << "no tile";
        EXPECT_TRUE(colours.count(0xFF123A63)) << "no tile edge";
        EXPECT_TRUE(colours.count(0xFFF2A516)) << "no marked corner";
        EXPECT_EQ(colours.size(), 5u) << "a colour beyond transparency and the four";
    }
}

// The layer's backend, passing everything on and keeping the icons it was
// given.
class IconRecorder final : public testing_support::ForwardingBackend {
  public:
    // The list stays with the test, because the desktop takes ownership of the recorder. It is
    // held by reference, so it must exist for as long as icons can arrive.
    explicit IconRecorder(std::vector<std::vector<IconImage>>& icons)
        : ForwardingBackend(createHeadlessBackend(true)), icons_(icons) {}
    // Each call adds one entry holding the whole set of sizes, so the list's length counts calls
    // and not pictures. The call ends here and is not handed to the wrapped backend.
    void setIcon(const std::vector<IconImage>& sizes) override { icons_.push_back(sizes); }

  private:
    std::vector<std::vector<IconImage>>& icons_;
};

TEST_F(ApplicationIcon, ReachesTheWindowOfAClassThatNamesIt) {
    struct Case {
        const char* what;
        HICON icon;
        std::size_t given;
    };
    const Case cases[] = {
        {"the application icon", LoadIconA(nullptr, IDI_APPLICATION), 1},
        {"no icon", nullptr, 0},
        {"another system icon, which has no picture", LoadIconA(nullptr, MAKEINTRESOURCEA(32513)),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round registers the same class name, which Windows refuses while the earlier class
        // exists, so the state is cleared first.
        reset();
        std::vector<std::vector<IconImage>> icons;
        // The recorder must be in place before the window is created, or the icon would go to the
        // backend it replaces.
        desktop().backend = std::make_unique<IconRecorder>(icons);
        WNDCLASSA description{};
        description.lpfnWndProc = recordingProcedure;
        description.hIcon = c.icon;
        description.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassA(&description), 0);
        ASSERT_NE(createWindow(), nullptr);
        // Stops on a wrong count, which also keeps icons[0] below from reading an empty list.
        ASSERT_EQ(icons.size(), c.given);
        if (c.given) {
            EXPECT_EQ(icons[0].size(), applicationIconImages().size());
        }
    }
}

}  // namespace
}  // namespace platform::test
