#include "gui/FontFaces.h"

#include "gui/Font.h"
#include "sys/WideText.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

namespace gui::fonts
{
namespace
{
/// Families with Arial's metrics (Liberation Sans, Arimo) or at least its
/// look, tried in this order when the system lacks the family asked for
/// (Wine has no Arial; it has Tahoma and whatever fonts the Linux system it
/// runs on has).
constexpr std::array<const wchar_t*, 5> kSubstitutes { L"Liberation Sans", L"Arimo", L"Tahoma", L"Segoe UI", L"Verdana" };

int CALLBACK noteFamily (const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*> (found) = true;
    return 0; // one is enough
}

bool hasFamily (HDC dc, const std::wstring& family)
{
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy (lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW (dc, &lf, &noteFamily, reinterpret_cast<LPARAM> (&found), 0);
    return found;
}

/// A FreeType face made from the font file's bytes, with everything it
/// needs; freed when cairo lets go of the face.
struct LoadedFace
{
    std::vector<unsigned char> file;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~LoadedFace()
    {
        if (face) FT_Done_Face (face);
        if (library) FT_Done_FreeType (library);
    }
};

void releaseLoadedFace (void* data)
{
    delete static_cast<LoadedFace*> (data);
}

/// The bytes of the font file GDI chose for the font selected into `dc`
/// (a collection's whole file when it is one, with `index` 0).
std::vector<unsigned char> fontFileOf (HDC dc)
{
    constexpr DWORD kCollection = 0x66637474; // "ttcf", as GDI reads table tags
    for (DWORD table : { DWORD (0), kCollection })
    {
        const DWORD size = GetFontData (dc, table, 0, nullptr, 0);
        if (size == GDI_ERROR || size == 0) continue;
        std::vector<unsigned char> bytes (size);
        if (GetFontData (dc, table, 0, bytes.data(), size) == size) return bytes;
    }
    return {};
}

/// cairo built as a static library for Windows sets up its locks in its
/// first surface or pattern; its FreeType font functions do not, so a font
/// made before anything was drawn would wait forever on a lock that was never
/// set up (a zeroed critical section reads as held). Making a pattern first
/// sets them up; later calls cost a check.
void initializeCairoLocks()
{
    cairo_pattern_destroy (cairo_pattern_create_rgba (0, 0, 0, 0));
}

struct ScreenDc
{
    HDC dc = CreateCompatibleDC (nullptr);
    ~ScreenDc()
    {
        if (dc) DeleteDC (dc);
    }
};
} // namespace

cairo_font_face_t* systemFace (const std::string& family, int style, std::string& resolved)
{
    initializeCairoLocks();
    ScreenDc screen;
    if (screen.dc == nullptr) return nullptr;
    std::wstring chosen;
    const std::wstring asked = sys::win::wide (family);
    if (hasFamily (screen.dc, asked))
        chosen = asked;
    else
        for (const wchar_t* candidate : kSubstitutes)
            if (hasFamily (screen.dc, candidate))
            {
                chosen = candidate;
                break;
            }
    if (chosen.empty()) return nullptr;

    HFONT font = CreateFontW (-32, 0, 0, 0, (style & Font::bold) ? FW_BOLD : FW_NORMAL, (style & Font::italic) ? TRUE : FALSE,
                              FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                              DEFAULT_PITCH, chosen.c_str());
    if (font == nullptr) return nullptr;
    const HGDIOBJ previous = SelectObject (screen.dc, font);
    auto loaded = std::make_unique<LoadedFace>();
    loaded->file = fontFileOf (screen.dc);
    wchar_t faceName[LF_FACESIZE] = {};
    GetTextFaceW (screen.dc, LF_FACESIZE, faceName);
    SelectObject (screen.dc, previous);
    DeleteObject (font);
    if (loaded->file.empty() || FT_Init_FreeType (&loaded->library) != 0
        || FT_New_Memory_Face (loaded->library, loaded->file.data(), FT_Long (loaded->file.size()), 0, &loaded->face) != 0)
        return nullptr;

    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face (loaded->face, 0);
    static const cairo_user_data_key_t key {};
    if (cairo_font_face_status (face) != CAIRO_STATUS_SUCCESS
        || cairo_font_face_set_user_data (face, &key, loaded.get(), &releaseLoadedFace) != CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy (face);
        return nullptr;
    }
    loaded.release(); // cairo frees it with the face
    resolved = sys::win::utf8 (faceName[0] ? std::wstring (faceName) : chosen);
    return face;
}
} // namespace gui::fonts
