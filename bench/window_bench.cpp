// The desktop window: how long the dialog takes from nothing to drawn on the
// screen, and a refill of the list with 32,767 rows in the shown window.
// Needs an X display (DISPLAY); Xvfb will do.
//
//   WindowShown       OpenDialog through the FLTK backend (widgets, layout,
//                     WM_INITDIALOG), show, Fl::wait until the first paint;
//                     the dialog is then ended and destroyed, untimed.
//                     The first run in the process also opens the display,
//                     sets up FLTK and loads the font: reported as first_ms.
//   Refill32767       RefreshEntryList over 32,767 entries, then Fl::flush
//                     and a round trip to the display, so the drawing is in.
//   Refill32767NoDraw the same refill with a backend that draws nothing: the
//                     core's own share, as the baseline.
// Aims: the window in under 150 ms, the refill in under 5 ms.
#include <benchmark/benchmark.h>

#include <FL/Fl.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display.h"
#include "editor.h"
#include "entry_table.h"
#include "fltk_backend.h"
#include "headless_driver.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

fltkwin::FltkBackend gBackend;

// The first WindowShown opens the display itself, so that its time counts.
bool HaveDisplay(benchmark::State &state)
{
    const char *display = getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("no X display (set DISPLAY, e.g. under Xvfb)");
    return false;
}

HWND OpenShownDialog()
{
    HWND dialog = layer::OpenDialog(IDD_EDITOR, EditorDialogProc, 0);
    if (!dialog)
        return nullptr;
    gBackend.Show(dialog);
    while (!gBackend.Painted(dialog)) {
        Fl::wait();  // draws what was damaged before it waits,
        Fl::flush(); // so draw what the events it handled damaged
    }
    return dialog;
}

void FillTable(size_t count)
{
    EntryTable::Clear();
    for (size_t k = 0; k < count; ++k) {
        char text[40];
        snprintf(text, sizeof text, "Entry number %zu", k);
        EntryTable::Append(strdup(text));
    }
}

void WindowShown(benchmark::State &state)
{
    if (!HaveDisplay(state))
        return;
    layer::SetBackend(&gBackend);
    static bool first = true;
    for (auto _ : state) {
        auto start = Clock::now();
        HWND dialog = OpenShownDialog();
        double elapsed = Seconds(Clock::now() - start);
        if (!dialog) {
            state.SkipWithError("the dialog could not be opened");
            break;
        }
        state.SetIterationTime(elapsed);
        if (first) {
            state.counters["first_ms"] = elapsed * 1e3;
            first = false;
        }
        layer::CloseDialog(dialog);
    }
    layer::SetBackend(nullptr);
}

void Refill32767(benchmark::State &state)
{
    if (!HaveDisplay(state))
        return;
    layer::SetBackend(&gBackend);
    FillTable(32767);
    HWND dialog = OpenShownDialog();
    if (!dialog) {
        state.SkipWithError("the dialog could not be opened");
        return;
    }
    EnableFileControls(dialog, TRUE);
    for (auto _ : state) {
        RefreshEntryList(dialog);
        Fl::flush();
        fltkwin::SyncDisplay();
    }
    state.counters["rows"] = static_cast<double>(SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_GETCOUNT, 0, 0));
    layer::CloseDialog(dialog);
    layer::SetBackend(nullptr);
    EntryTable::Clear();
}

void Refill32767NoDraw(benchmark::State &state)
{
    FillTable(32767);
    headless::Driver driver; // becomes the backend until the end of this run
    if (!driver.Open(EditorDialogProc)) {
        state.SkipWithError("the dialog could not be opened");
        return;
    }
    EnableFileControls(driver.Dialog(), TRUE);
    for (auto _ : state)
        RefreshEntryList(driver.Dialog());
    state.counters["rows"] = static_cast<double>(driver.Rows(IDC_ENTRY_LIST).size());
    EntryTable::Clear();
}

} // namespace

BENCHMARK(WindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Refill32767)->Unit(benchmark::kMillisecond);
BENCHMARK(Refill32767NoDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
