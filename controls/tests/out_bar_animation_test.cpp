// The folder-switch animation, frame by frame.
#include <gtest/gtest.h>

#include <QImage>

#include "controls/tests/out_bar_fixture.h"

namespace controls::test {
namespace {

// Keeps every animation frame as shown, in place of the pause after it.
class FrameRecorder : public COutBarCtrl {
public:
    // Counts folder switches that go through the animation; the test expects none when the flag is
    // off or the delay is negative.
    int animations = 0;
    std::vector<QImage> frames;

protected:
    void AnimateFolderSwitch(int from, int to) override {
        ++animations;
        COutBarCtrl::AnimateFolderSwitch(from, to);
    }
    // Instead of pausing between frames, each frame is grabbed as drawn, so the test sees every
    // intermediate picture without waiting.
    void WaitForNextFrame() override { frames.push_back(grab().toImage()); }
};

struct RecordingHost {
    explicit RecordingHost(std::uint32_t flags, QSize size = QSize(120, 300)) {
        auto owned = std::make_unique<FrameRecorder>();
        bar = owned.get();
        host = std::make_unique<OutBarHost>(flags, size, std::move(owned));
    }
    FrameRecorder* bar;
    std::unique_ptr<OutBarHost> host;
};

TEST(OutBarAnimation, OnlyWithTheFlagAndANonNegativeDelay) {
    struct Case {
        std::uint32_t flags;
        int delay;
        int animations;
    };
    // Switching to C and then back to A gives two animations only when the flag is set and the
    // delay is not negative. The third call targets the folder already open.
    for (const Case c : {Case{0, 0, 0}, Case{COutBarCtrl::kAnimateFoldersFlag, -1, 0},
                         Case{COutBarCtrl::kAnimateFoldersFlag, 0, 2}}) {
        RecordingHost r(c.flags);
        r.host->AddFolder("A", 2);
        r.host->AddFolder("B", 3);
        r.host->AddFolder("C", 1);
        r.bar->SetAnimationDelay(c.delay);
        r.bar->SetSelFolder(2);
        r.bar->SetSelFolder(0);
        r.bar->SetSelFolder(0);  // already open: never animated
        EXPECT_EQ(r.bar->animations, c.animations) << c.flags << " " << c.delay;
        EXPECT_EQ(r.bar->GetSelFolder(), 0);
        // Folder A was added with two items, so reopening it shows two.
        EXPECT_EQ(r.bar->GetItemCount(), 2);
    }
}

// Where a header's caption ink lies in a picture of the bar, and its pixels.
struct Caption {
    QRect ink;
    QImage pixels;
};

// Shrinks the header by 2 pixels on the left and right, 3 at the top and 2 at the bottom. It then
// takes the bounding rectangle of every pixel there that differs from the face colour, together
// with a copy of those pixels.
Caption CaptionOf(const QImage& image, const QRect& header, QColor face) {
    QRect ink;
    const QRect inside = header.adjusted(2, 3, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y) != face) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return {ink, image.copy(ink)};
}

// How many times the caption shows, anywhere up or down its own columns.
int Occurrences(const QImage& frame, const Caption& caption) {
    int count = 0;
    // Slides a window of the caption's size one pixel at a time down the caption's own columns,
    // counting exact pixel matches. A header drawn twice, or missing from a frame, gives a count
    // other than one.
    for (int y = 0; y + caption.ink.height() <= frame.height(); ++y) {
        if (frame.copy(caption.ink.x(), y, caption.ink.width(), caption.ink.height()) ==
            caption.pixels) {
            ++count;
        }
    }
    return count;
}

struct SlideCase {
    int from;
    int to;
};

class OutBarSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(OutBarSlide, EveryHeaderShowsOnceInEveryFrame) {
    const SlideCase c = GetParam();
    RecordingHost r(COutBarCtrl::kAnimateFoldersFlag);
    const QStringList captions{"Console", "Tools", "Links", "Help"};
    for (const QString& caption : captions) {
        r.host->AddFolder(caption, 3);
    }
    r.bar->SetAnimationDelay(0);
    r.bar->SetSelFolder(c.from);
    // Frames from the first switch are discarded, so only the switch under test is checked.
    r.bar->frames.clear();
    // The reference captions come from the still picture before the switch, when every header is
    // at rest.
    const QImage before = r.bar->grab().toImage();
    const QColor face = r.bar->palette().color(QPalette::Button);
    std::vector<Caption> references;
    for (int f = 0; f < captions.size(); ++f) {
        references.push_back(CaptionOf(before, r.bar->GetFolderRect(f), face));
        ASSERT_FALSE(references.back().ink.isEmpty()) << captions[f].toStdString();
    }
    r.bar->SetSelFolder(c.to);
    // An animated switch must produce at least two frames for the check to cover motion.
    ASSERT_GE(r.bar->frames.size(), 2u);
    for (size_t k = 0; k < r.bar->frames.size(); ++k) {
        const QImage& frame = r.bar->frames[k];
        for (int f = 0; f < captions.size(); ++f) {
            EXPECT_EQ(Occurrences(frame, references[static_cast<size_t>(f)]), 1)
                << captions[f].toStdString() << " in frame " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, OutBarSlide,
                         ::testing::Values(SlideCase{1, 0}, SlideCase{2, 0}, SlideCase{3, 1},
                                           SlideCase{0, 1}, SlideCase{0, 2}, SlideCase{1, 3}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.from) + "to" +
                                    std::to_string(info.param.to);
                         });

}  // namespace
}  // namespace controls::test
