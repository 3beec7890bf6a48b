// CPU time of the process during 10 s of hover animation on the main menu's
// one-click buttons: the pointer moves on to the next of seven buttons every
// 200 ms, so a five-frame hover strip (30 frames per second) runs most of
// the time. Ours drives each animator from one 16 ms timer; the peer adds a
// timer of interval 0 per running animator, as a timer "as often as the run
// loop turns" would, the frames still chosen from the clock. Both run the
// same buttons in the same process, five times each, interleaved; CPU time
// is user plus system time from /proc/self/stat. Offscreen, on the system
// clock.

#include "Animator.h"
#include "MMButton.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRunMs = 10'000;
constexpr int kPointerStepMs = 200;
constexpr int kRuns = 5;
const char* const kIcons[] = {"FullAuto", "Save", "PDF", "Mail", "Film2", "OCR", "Favorite"};

// User plus system CPU seconds of this process so far.
double processCpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3,
    // utime field 14, stime field 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

enum class Driver { OneTimer, ZeroIntervalPeer };

// Moves the pointer over the buttons for kRunMs and returns the CPU seconds it took.
double hoverRun(std::vector<MMButton*>& buttons, Driver driver)
{
    QTimer spin;
    spin.setInterval(0);
    if (driver == Driver::ZeroIntervalPeer) {
        QObject::connect(&spin, &QTimer::timeout, [&buttons] {
            for (MMButton* button : buttons) {
                if (Animator* animator = button->cell().animator(); animator && animator->isAnimating())
                    animator->animate();
            }
        });
        spin.start();
    }
    std::size_t next = 0;
    QTimer pointer;
    pointer.setInterval(kPointerStepMs);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        buttons[next % buttons.size()]->mouseExited();
        ++next;
        buttons[next % buttons.size()]->mouseEntered();
    });
    QEventLoop loop;
    QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
    const double before = processCpuSeconds();
    buttons.front()->mouseEntered();
    pointer.start();
    loop.exec();
    const double used = processCpuSeconds() - before;
    pointer.stop();
    spin.stop();
    buttons[next % buttons.size()]->mouseExited();
    return used;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HoverAnimationCpu(benchmark::State& state)
{
    QWidget window;
    window.resize(620, 300);
    std::vector<MMButton*> buttons;
    for (std::size_t i = 0; i < std::size(kIcons); ++i) {
        auto* button = new MMButton(QLatin1String(kIcons[i]) + QStringLiteral("-Off"), &window);
        button->setGeometry(int(10 + (i % 4) * 150), int(10 + (i / 4) * 140), 140, 130);
        button->setText(QLatin1String(kIcons[i]));
        buttons.push_back(button);
    }
    window.show();
    QApplication::setActiveWindow(&window);

    std::vector<double> ours;
    std::vector<double> peer;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            ours.push_back(hoverRun(buttons, Driver::OneTimer));
            peer.push_back(hoverRun(buttons, Driver::ZeroIntervalPeer));
        }
    }
    const double oursMedian = median(ours);
    const double peerMedian = median(peer);
    state.counters["ours_cpu_s"] = oursMedian;
    state.counters["peer_zero_interval_cpu_s"] = peerMedian;
    state.counters["ratio_ours_to_peer"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
    state.counters["target_met"] = oursMedian < 0.5 ? 1 : 0;
    state.SetLabel("CPU seconds per 10 s of hover animation, median of 5 interleaved runs");
}

BENCHMARK(BM_HoverAnimationCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
