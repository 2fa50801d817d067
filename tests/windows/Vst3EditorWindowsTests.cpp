// KELVOR.vst3's editor on Windows, opened as a VST3 host opens it (JUCE's
// VST3 hosting) on the X server under Wine: the core's own Win32 window
// ("KELVOR frame") inside the host's, at the core's size, not resizable, and
// 20 openings and closings while audio runs on another thread. With
// KELVOR_SCREENSHOT_DIR set, the first opening is saved from the screen as
// windows-vst3-editor.png there (what the X server shows).

#include "Vst3Bundle.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace adaptertest;

namespace
{
/// The size of the first descendant window of class "KELVOR frame", or none.
std::optional<SIZE> coreWindowIn (HWND parent)
{
    struct Search
    {
        std::optional<SIZE> size;
    } search;
    EnumChildWindows (
        parent,
        [] (HWND child, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW (child, name, 64);
            if (std::wstring (name) != L"KELVOR frame")
                return TRUE;
            RECT r {};
            GetClientRect (child, &r);
            reinterpret_cast<Search*> (data)->size = SIZE { r.right - r.left, r.bottom - r.top };
            return FALSE;
        },
        reinterpret_cast<LPARAM> (&search));
    return search.size;
}

/// What the screen shows of `window`, read back through GDI (under Wine: the
/// X server's pixels), saved as a PNG file.
bool saveScreenshot (HWND window, const juce::File& file)
{
    RECT r {};
    GetWindowRect (window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return false;
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader = { sizeof (BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject (memory, bitmap);
    const bool copied = BitBlt (memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != 0;
    GdiFlush();
    juce::Image image (juce::Image::RGB, w, h, false);
    if (copied)
    {
        const auto* pixels = static_cast<const uint32_t*> (bits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t) y * (size_t) w + (size_t) x] | 0xff000000u));
    }
    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    if (! copied)
        return false;
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/// Dispatches this thread's window messages (JUCE's and the core's) for `ms`
/// milliseconds, as a host's message loop does.
void pumpMessages (int ms)
{
    const DWORD end = GetTickCount() + (DWORD) ms;
    while ((LONG) (end - GetTickCount()) > 0)
    {
        MSG msg;
        while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageW (&msg);
        }
        Sleep (5);
    }
}
} // namespace

TEST_F (Vst3Bundle, EditorIsTheCoresWindowNotResizableAndOpensTwentyTimesWithAudioRunning)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        const juce::AudioBuffer<float> input = testSignal (2, 512);
        while (running)
        {
            buffer.makeCopyOf (input);
            plugin->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_FALSE (editor->isResizable());
        EXPECT_EQ (editor->getWidth(), 1100) << "the core's editor at 100 %";
        EXPECT_EQ (editor->getHeight(), 489);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (round == 0 ? 1500 : 150);
        const auto core = coreWindowIn ((HWND) editor->getWindowHandle());
        ASSERT_TRUE (core.has_value()) << "KELVOR's window inside the host's";
        EXPECT_EQ (core->cx, 1100);
        EXPECT_EQ (core->cy, 489);
        if (const char* folder = std::getenv ("KELVOR_SCREENSHOT_DIR"); folder != nullptr && round == 0)
        {
            const juce::File dir (folder);
            dir.createDirectory();
            EXPECT_TRUE (saveScreenshot ((HWND) editor->getWindowHandle(), dir.getChildFile ("windows-vst3-editor.png")));
        }
        editor->removeFromDesktop();
        editor.reset();
        pumpMessages (50);
    }

    const int before = blocks;
    pumpMessages (200);
    EXPECT_GT (blocks.load(), before) << "the audio thread kept running";
    running = false;
    audio.join();
}
