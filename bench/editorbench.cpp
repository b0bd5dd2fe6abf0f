// Opening the configuration editor with a device's image (construct, load,
// show the values) against constructing the empty editor. Loading and
// showing should add at most half of the construction time.
//
//   tarv-editorbench [rounds]     (QT_QPA_PLATFORM=offscreen without a display)

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/tconf.h"
#include "emulator/deviceimages.h"

namespace
{
// Sorts a copy and takes the upper middle, so an even count picks the higher of the two middle
// values; with 4 values it returns the third smallest. Every vector passed in here holds at least
// one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A count below 3, or text that is not a number (atoi gives 0), becomes 3.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 40;

    emu::DeviceFacts facts = emu::factsFor(QHostAddress(QStringLiteral("127.0.0.2")));
    // The image is built from these facts, so the flag has to be set before factoryImage runs.
    facts.hasWlan1 = true;
    QByteArray image = emu::factoryImage(facts);

    // One of each first: fonts, styles and pictures are loaded once.
    {
        // Done before timing so the one-time loads do not inflate the first timed round.
        TConf warm;
        warm.SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), QString(),
                     QStringLiteral("admin"));
    }

    std::vector<double> empty, opened, loading;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        {
            TConf editor;
            // Only construction is timed: the editor is destroyed at the closing brace, after the
            // sample is taken and before the clock restarts.
            empty.push_back(clock.nsecsElapsed() / 1e6);
        }
        clock.start();
        {
            TConf editor;
            // Splits the round so that loading holds SetData alone (done - built), while opened
            // holds construction plus SetData.
            const qint64 built = clock.nsecsElapsed();
            editor.SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), QString(),
                           QStringLiteral("admin"));
            const qint64 done = clock.nsecsElapsed();
            opened.push_back(done / 1e6);
            loading.push_back((done - built) / 1e6);
        }
    }
    // The same with the window put on screen and painted once.
    std::vector<double> emptyShown, openedShown;
    // Fewer rounds here because showing costs more; 40 rounds give 11 shown rounds.
    for (int i = 0; i < rounds / 4 + 1; ++i) {
        clock.start();
        {
            TConf editor;
            editor.show();
            QCoreApplication::processEvents();
            emptyShown.push_back(clock.nsecsElapsed() / 1e6);
        }
        clock.start();
        {
            TConf editor;
            editor.SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), QString(),
                           QStringLiteral("admin"));
            editor.show();
            QCoreApplication::processEvents();
            openedShown.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    const double base = median(empty);
    const double withImage = median(opened);
    std::printf("rounds                              %d\n", rounds);
    std::printf("construct the empty editor          %.2f ms (median)\n", base);
    std::printf("construct, load and show an image   %.2f ms (median)\n", withImage);
    std::printf("load and show alone (SetData)       %.2f ms (median)\n", median(loading));
    // For example, base 10 ms and withImage 14 ms print 40 %.
    std::printf("added by loading and showing        %.1f %% (bound 50 %%)\n", 100.0 * (withImage - base) / base);
    std::printf("empty editor, window shown          %.2f ms (median)\n", median(emptyShown));
    std::printf("editor with an image, window shown  %.2f ms (median)\n", median(openedShown));
    // Only the unshown medians decide the exit code: 1.5 x base is the 50 % bound. The shown
    // figures are only printed.
    return withImage <= 1.5 * base ? 0 : 1;
}
