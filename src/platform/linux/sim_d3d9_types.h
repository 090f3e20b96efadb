/*
 * Supplies the constants, enumerations and plain records that pass between the renderer and a
 * Direct3D 9 device. Enumerations and flags choose modes, records carry descriptions in and out by
 * pointer, and HRESULTs report the outcome, with the sign bit separating failure from success.
 * Several values meet in a single DWORD: colours, vertex formats, texture arguments and float
 * render states are all packed that way. Numeric values and field order are the contract here, so
 * changing either alters meaning even where the source still compiles.
 */
#pragma once
// Direct3D 9 types and constants for the simulated platform: the names, values and layouts of the
// platform's <d3d9types.h>, <d3d9caps.h> and the COM basics they rest on, so that the renderer's
// source compiles unchanged against this header and against the real one.

#include <cstdint>

#include "platform/linux/sim_windows.h"

// ---------------------------------------------------------------------------------------------
// COM and Windows basics that Direct3D's declarations use.
using HRESULT = LONG;
using WINBOOL = BOOL;

// The widths add up to 16 bytes with no padding, so two identifiers can be compared as raw memory.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;

// The right and bottom edges are exclusive: left 10 and right 30 cover 20 columns, 10 to 29.
struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = tagRECT;
using PRECT = RECT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct tagPOINT {
    LONG x;
    LONG y;
};
using POINT = tagPOINT;

// Describes the rectangles that follow it in RGNDATA: nCount is their number and nRgnSize the size
// in bytes of that data.
struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    // Stands for a run of variable length. Storage has to be sized from the header plus nRgnSize
    // bytes, since sizeof(RGNDATA) has room for hardly any of it.
    char Buffer[1];
};

// The bytes lie in memory as red, green, blue, flags. A D3DCOLOR on a little-endian machine lies
// as blue, green, red, alpha, so one cannot be copied over the other.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};

// Never defined: each handle is a pointer to its own incomplete type, which stops the compiler
// from accepting one kind of handle where another is expected.
struct HDC__;
struct HMONITOR__;
using HDC = HDC__*;
using HMONITOR = HMONITOR__*;

inline constexpr HRESULT S_OK = 0;
// A success code that is not zero. A test against S_OK treats it as failure, while SUCCEEDED
// accepts it.
inline constexpr HRESULT S_FALSE = 1;
// The failure codes have the top bit set and exceed the largest 32-bit signed value. The cast
// turns them negative, which is what FAILED tests for.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Looks only at the sign, so S_OK and S_FALSE both pass. The cast makes the test work on an
// unsigned argument too, which could otherwise never be below zero.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// ---------------------------------------------------------------------------------------------
// Results. Direct3D's errors are HRESULTs of facility 0x876 with the code below.
constexpr HRESULT makeD3dHresult(std::uint32_t code) {
    // The code fills the low 16 bits, which the base leaves zero, so OR joins them without a
    // carry. For 2152, or 0x868, the result is 0x88760868, negative as an HRESULT. A code above
    // 0xFFFF would spill into the facility bits.
    return static_cast<HRESULT>(0x88760000u | code);
}
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = makeD3dHresult(2072);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = makeD3dHresult(2073);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = makeD3dHresult(2074);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = makeD3dHresult(2075);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = makeD3dHresult(2076);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = makeD3dHresult(2077);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = makeD3dHresult(2078);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = makeD3dHresult(2079);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = makeD3dHresult(2081);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = makeD3dHresult(2082);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = makeD3dHresult(2086);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = makeD3dHresult(2087);
inline constexpr HRESULT D3DERR_NOTFOUND = makeD3dHresult(2150);
inline constexpr HRESULT D3DERR_MOREDATA = makeD3dHresult(2151);
// The device cannot be used or reset yet; the caller has to keep polling TestCooperativeLevel.
inline constexpr HRESULT D3DERR_DEVICELOST = makeD3dHresult(2152);
// The device can be recovered now: release what Reset requires, then call Reset.
inline constexpr HRESULT D3DERR_DEVICENOTRESET = makeD3dHresult(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = makeD3dHresult(2154);
// Its code is far below those around it, yet it goes through the same function: 380 is 0x17C,
// giving 0x8876017C.
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = makeD3dHresult(380);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = makeD3dHresult(2155);
// The general answer to a call with bad arguments or made in the wrong state; 2156 is 0x86C,
// giving 0x8876086C.
inline constexpr HRESULT D3DERR_INVALIDCALL = makeD3dHresult(2156);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = makeD3dHresult(2157);
// Not a real fault: a lock with D3DLOCK_DONOTWAIT reports this when it would have had to wait, and
// the caller may try again later.
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = makeD3dHresult(540);

// ---------------------------------------------------------------------------------------------
// Colours.
using D3DCOLOR = DWORD;
// Packs alpha into the top byte and blue into the lowest: (0xff, 0x10, 0x20, 0x30) gives
// 0xFF102030. Each channel is masked to 8 bits, so 256 wraps to 0 instead of saturating. The
// unsigned mask also keeps the shift by 24 out of the sign bit of an int.
#define D3DCOLOR_ARGB(a, r, g, b) \
    ((D3DCOLOR)((((a) & 0xffu) << 24) | (((r) & 0xffu) << 16) | (((g) & 0xffu) << 8) | ((b) & 0xffu)))
// Only the argument order differs, with alpha last; the packed value has the same layout as
// D3DCOLOR_ARGB.
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)
// Fills the unused top byte with 0xff, so the colour is opaque if it is read as one with alpha.
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)

// Puts the first character in the lowest byte, so the code reads in order in little-endian memory:
// 'D','X','T','1' gives 0x31545844. The cast to BYTE comes first, because a negative char would
// otherwise extend its sign over the other characters.
#define MAKEFOURCC(ch0, ch1, ch2, ch3)                                                   \
    ((DWORD)(BYTE)(ch0) | ((DWORD)(BYTE)(ch1) << 8) | ((DWORD)(BYTE)(ch2) << 16) | \
     ((DWORD)(BYTE)(ch3) << 24))

// ---------------------------------------------------------------------------------------------
// Enumerations, with the platform's values (and its 32-bit forcing members, which fix their size).
enum D3DBACKBUFFER_TYPE {
    D3DBACKBUFFER_TYPE_MONO = 0,
    D3DBACKBUFFER_TYPE_LEFT = 1,
    D3DBACKBUFFER_TYPE_RIGHT = 2,
    D3DBACKBUFFER_TYPE_FORCE_DWORD = 0x7fffffff
};

enum D3DBASISTYPE { D3DBASIS_BEZIER = 0, D3DBASIS_BSPLINE = 1, D3DBASIS_INTERPOLATE = 2, D3DBASIS_FORCE_DWORD = 0x7fffffff };

enum D3DBLEND {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    // Takes its factor from the constant colour in D3DRS_BLENDFACTOR instead of from a pixel.
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
    D3DBLEND_SRCCOLOR2 = 16,
    D3DBLEND_INVSRCCOLOR2 = 17,
    D3DBLEND_FORCE_DWORD = 0x7fffffff
};

// The two subtractions differ in order: SUBTRACT is source minus destination, REVSUBTRACT is
// destination minus source.
enum D3DBLENDOP {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
    D3DBLENDOP_FORCE_DWORD = 0x7fffffff
};

// The incoming value stands on the left: D3DCMP_LESSEQUAL passes a pixel whose depth is less than
// or equal to the stored one. The alpha test compares the pixel's alpha with D3DRS_ALPHAREF, and
// the stencil test is the exception, with the reference on the left.
enum D3DCMPFUNC {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
    D3DCMP_FORCE_DWORD = 0x7fffffff
};

// The forcing member 0xffffffff does not fit a signed int, so the underlying type is fixed as
// unsigned int. The other enumerations with that member do the same.
enum D3DCUBEMAP_FACES : unsigned int {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
    D3DCUBEMAP_FACE_FORCE_DWORD = 0xffffffff
};

// Names the winding that is thrown away, not the one that is kept. D3DCULL_CCW, the device's
// default, drops triangles that run counter-clockwise on screen.
enum D3DCULL { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3, D3DCULL_FORCE_DWORD = 0x7fffffff };

// Each value is the degree of the polynomial, which is why 4 is skipped and quintic is 5.
enum D3DDEGREETYPE {
    D3DDEGREE_LINEAR = 1,
    D3DDEGREE_QUADRATIC = 2,
    D3DDEGREE_CUBIC = 3,
    D3DDEGREE_QUINTIC = 5,
    D3DDEGREE_FORCE_DWORD = 0x7fffffff
};

enum D3DDEVTYPE : unsigned int {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_NULLREF = 4,
    D3DDEVTYPE_FORCE_DWORD = 0xffffffff
};

enum D3DFILLMODE { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3, D3DFILL_FORCE_DWORD = 0x7fffffff };

enum D3DFOGMODE { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3, D3DFOG_FORCE_DWORD = 0x7fffffff };

// Names list the channels from the highest bits to the lowest. D3DFMT_A8R8G8B8 is 0xAARRGGBB as a
// DWORD, so its bytes in little-endian memory run blue, green, red, alpha. Small numbers and
// four-character codes share the one range.
enum D3DFORMAT : unsigned int {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    // Red and blue change places compared with A8R8G8B8: the bytes in memory run red, green, blue,
    // alpha.
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_A2W10V10U10 = 67,
    D3DFMT_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y'),
    D3DFMT_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2'),
    // Block-compressed: 4x4 pixels take 8 bytes here and 16 in DXT2 to DXT5. A 64x64 image has
    // 16x16 blocks, so 2048 bytes as DXT1. A lock's Pitch steps over a row of blocks, not a row of
    // pixels.
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
    D3DFMT_MULTI2_ARGB8 = MAKEFOURCC('M', 'E', 'T', '1'),
    D3DFMT_G8R8_G8B8 = MAKEFOURCC('G', 'R', 'G', 'B'),
    D3DFMT_R8G8_B8G8 = MAKEFOURCC('R', 'G', 'B', 'G'),
    // Unlike plain D3DFMT_D16, this depth format allows the surface to be locked and read by the
    // CPU.
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_L16 = 81,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    D3DFMT_D32_LOCKABLE = 84,
    D3DFMT_S8_LOCKABLE = 85,
    D3DFMT_VERTEXDATA = 100,
    // With D3DFMT_INDEX32, the element size for indices: 2 bytes here, 4 there. A 16-bit index
    // cannot reach past vertex 65535.
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_Q16W16V16U16 = 110,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_CxV8U8 = 117,
    D3DFMT_A1 = 118,
    D3DFMT_A2B10G10R10_XR_BIAS = 119,
    D3DFMT_BINARYBUFFER = 199,
    D3DFMT_FORCE_DWORD = 0xFFFFFFFF
};

enum D3DLIGHTTYPE {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
    D3DLIGHT_FORCE_DWORD = 0x7fffffff
};

enum D3DMATERIALCOLORSOURCE {
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
    D3DMCS_FORCE_DWORD = 0x7fffffff
};

// From 2 upwards the value equals the number of samples. D3DMULTISAMPLE_NONMASKABLE instead leaves
// the choice to the accompanying quality level.
enum D3DMULTISAMPLE_TYPE {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_3_SAMPLES = 3,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_5_SAMPLES = 5,
    D3DMULTISAMPLE_6_SAMPLES = 6,
    D3DMULTISAMPLE_7_SAMPLES = 7,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_9_SAMPLES = 9,
    D3DMULTISAMPLE_10_SAMPLES = 10,
    D3DMULTISAMPLE_11_SAMPLES = 11,
    D3DMULTISAMPLE_12_SAMPLES = 12,
    D3DMULTISAMPLE_13_SAMPLES = 13,
    D3DMULTISAMPLE_14_SAMPLES = 14,
    D3DMULTISAMPLE_15_SAMPLES = 15,
    D3DMULTISAMPLE_16_SAMPLES = 16,
    D3DMULTISAMPLE_FORCE_DWORD = 0x7fffffff
};

enum D3DPATCHEDGESTYLE { D3DPATCHEDGE_DISCRETE = 0, D3DPATCHEDGE_CONTINUOUS = 1, D3DPATCHEDGE_FORCE_DWORD = 0x7fffffff };

// Decides what happens to a resource when the device is lost. DEFAULT resources must be released
// before Reset and made again; MANAGED ones are restored from a system copy; SYSTEMMEM ones
// survive but mainly serve as copy sources; SCRATCH ones cannot be bound to the device.
enum D3DPOOL {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
    D3DPOOL_FORCE_DWORD = 0x7fffffff
};

// Fixes how many vertices n primitives read: n for points, 2n for separate lines, n + 1 for a line
// strip, 3n for separate triangles, and n + 2 for a triangle strip or fan.
enum D3DPRIMITIVETYPE {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    D3DPT_FORCE_DWORD = 0x7fffffff
};

// The numbering has gaps, so a loop from the first to the last value also passes numbers that name
// no state. Values travel as DWORDs whatever their real type is.
enum D3DRENDERSTATETYPE {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    // Compared as an integer from 0 to 255, not as a fraction: about half opacity is 0x80.
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // Start, end and density are floats passed by their bits: 25.0f is 0x41C80000. Passing the
    // integer 25 would be read as a number almost equal to zero.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    // One constant colour for all stages, which a stage reads through D3DTA_TFACTOR.
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP1 = 129,
    D3DRS_WRAP2 = 130,
    D3DRS_WRAP3 = 131,
    D3DRS_WRAP4 = 132,
    D3DRS_WRAP5 = 133,
    D3DRS_WRAP6 = 134,
    D3DRS_WRAP7 = 135,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    // Masks the channels written to target 0. Targets 1 to 3 have states of their own, numbered
    // 190 to 192 rather than following this one.
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONDEGREE = 172,
    D3DRS_NORMALDEGREE = 173,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_MINTESSELLATIONLEVEL = 178,
    D3DRS_MAXTESSELLATIONLEVEL = 179,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Y = 181,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_ENABLEADAPTIVETESSELLATION = 184,
    // While this is on, the D3DRS_CCW_ states govern counter-clockwise triangles and the plain
    // stencil states the clockwise ones. Both windings only reach the test if culling is off.
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    // The wrap states fall into two runs. Set n is 128 + n up to 7, but 198 + (n - 8) from 8 on:
    // set 10 is 200. Adding 8 to D3DRS_WRAP0 gives 136, which is D3DRS_CLIPPING.
    D3DRS_WRAP8 = 198,
    D3DRS_WRAP9 = 199,
    D3DRS_WRAP10 = 200,
    D3DRS_WRAP11 = 201,
    D3DRS_WRAP12 = 202,
    D3DRS_WRAP13 = 203,
    D3DRS_WRAP14 = 204,
    D3DRS_WRAP15 = 205,
    // While this is off, alpha is blended with the same factors and operation as colour, and the
    // three states after it have no effect.
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
    D3DRS_FORCE_DWORD = 0x7fffffff
};

enum D3DRESOURCETYPE {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
    D3DRTYPE_FORCE_DWORD = 0x7fffffff
};

enum D3DSHADEMODE { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3, D3DSHADE_FORCE_DWORD = 0x7fffffff };

// Chooses which states CreateStateBlock puts into the new block: all of them, or the pixel or
// vertex part alone.
enum D3DSTATEBLOCKTYPE : unsigned int {
    D3DSBT_ALL = 1,
    D3DSBT_PIXELSTATE = 2,
    D3DSBT_VERTEXSTATE = 3,
    D3DSBT_FORCE_DWORD = 0xffffffff
};

// The SAT forms stop at the limits while INCR and DECR wrap. In an 8-bit stencil 255 stays 255
// with INCRSAT but becomes 0 with INCR.
enum D3DSTENCILOP {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
    D3DSTENCILOP_FORCE_DWORD = 0x7fffffff
};

// With DISCARD the back buffer's contents are undefined after Present, so a frame must be drawn in
// full and cannot build on the last one.
enum D3DSWAPEFFECT : unsigned int {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_OVERLAY = 4,
    D3DSWAPEFFECT_FLIPEX = 5,
    D3DSWAPEFFECT_FORCE_DWORD = 0xFFFFFFFF
};

// Treats coordinates outside 0 to 1. For 1.25, WRAP samples at 0.25, MIRROR at 0.75, CLAMP at the
// edge 1.0, and BORDER returns the sampler's border colour.
enum D3DTEXTUREADDRESS {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
    D3DTADDRESS_FORCE_DWORD = 0x7fffffff
};

// NONE is meant for the mip filter, where it switches mipmapping off and samples the largest
// level. POINT there picks the nearest level and LINEAR blends two.
enum D3DTEXTUREFILTERTYPE {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_FLATCUBIC = 4,
    D3DTEXF_GAUSSIANCUBIC = 5,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
    D3DTEXF_CONVOLUTIONMONO = 8,
    D3DTEXF_FORCE_DWORD = 0x7fffffff
};

// Combines a stage's arguments. DISABLE as a colour operation ends the chain, so later stages do
// not run whatever their settings are. The 2X and 4X forms scale the product, and the result is
// then clamped.
enum D3DTEXTUREOP {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Subtracts 0.5 from the sum so that an argument can darken as well as brighten: 0.75 and 0.25
    // give 0.5.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    // The BLEND operations mix by an alpha a as arg1 * a + arg2 * (1 - a); their names say where a
    // comes from. The PM form leaves out the first multiplication, because its texture colour
    // already contains it.
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // This and LERP take a third argument, set by D3DTSS_COLORARG0 or D3DTSS_ALPHAARG0:
    // MULTIPLYADD is arg0 + arg1 * arg2, and LERP uses arg0 as the weight between arg1 and arg2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
    D3DTOP_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTURESTAGESTATETYPE {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    // Holds two things: a coordinate set number in the low 16 bits and one of the D3DTSS_TCI_
    // modes above them.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    // Selects where the stage's result goes, D3DTA_CURRENT or D3DTA_TEMP. A result kept in TEMP
    // can be read by a later stage.
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
    D3DTSS_FORCE_DWORD = 0x7fffffff
};

// The count says how many coordinates go on after the texture matrix. PROJECTED is a separate bit
// that divides by the last of them: COUNT3 with PROJECTED is 259.
enum D3DTEXTURETRANSFORMFLAGS {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    D3DTTFF_PROJECTED = 256,
    D3DTTFF_FORCE_DWORD = 0x7fffffff
};

enum D3DTRANSFORMSTATETYPE {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    D3DTS_FORCE_DWORD = 0x7fffffff
};
// World matrices sit from 256 upwards, clear of the view, projection and texture entries: index 3
// gives 259. The cast is needed because these values have no enumerators of their own.
#define D3DTS_WORLDMATRIX(index) (D3DTRANSFORMSTATETYPE)((index) + 256)
#define D3DTS_WORLD D3DTS_WORLDMATRIX(0)
#define D3DTS_WORLD1 D3DTS_WORLDMATRIX(1)
#define D3DTS_WORLD2 D3DTS_WORLDMATRIX(2)
#define D3DTS_WORLD3 D3DTS_WORLDMATRIX(3)

// Counts the weights stored in a vertex, one fewer than the matrices used, as the last weight is 1
// minus the rest. With 2WEIGHTS, stored 0.5 and 0.3 leave 0.2 for the third matrix. 0WEIGHTS uses
// a single matrix at full weight, and its value 256 lies apart because 0 already means disabled.
enum D3DVERTEXBLENDFLAGS {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_TWEENING = 255,
    D3DVBF_0WEIGHTS = 256
};

enum D3DZBUFFERTYPE { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2, D3DZB_FORCE_DWORD = 0x7fffffff };

enum D3DSAMPLERSTATETYPE {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // A float passed by its bits, as with the float render states; a negative bias selects larger,
    // sharper levels.
    D3DSAMP_MIPMAPLODBIAS = 8,
    // Despite the name it limits detail: it is the index of the largest level that may be used, so
    // 0 allows all of them and 2 skips levels 0 and 1.
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
    D3DSAMP_FORCE_DWORD = 0x7fffffff
};

enum D3DQUERYTYPE {
    D3DQUERYTYPE_VCACHE = 4,
    D3DQUERYTYPE_RESOURCEMANAGER = 5,
    D3DQUERYTYPE_VERTEXSTATS = 6,
    D3DQUERYTYPE_EVENT = 8,
    D3DQUERYTYPE_OCCLUSION = 9,
    D3DQUERYTYPE_TIMESTAMP = 10,
    D3DQUERYTYPE_TIMESTAMPDISJOINT = 11,
    D3DQUERYTYPE_TIMESTAMPFREQ = 12,
    D3DQUERYTYPE_PIPELINETIMINGS = 13,
    D3DQUERYTYPE_INTERFACETIMINGS = 14,
    D3DQUERYTYPE_VERTEXTIMINGS = 15,
    D3DQUERYTYPE_PIXELTIMINGS = 16,
    D3DQUERYTYPE_BANDWIDTHTIMINGS = 17,
    D3DQUERYTYPE_CACHEUTILIZATION = 18,
    D3DQUERYTYPE_MEMORYPRESSURE = 19
};

// ---------------------------------------------------------------------------------------------
// Flags and limits that the platform defines as macros.
inline constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
// Can be joined with the target and stencil bits; all three together are 7. Asking for a depth or
// stencil clear with no matching buffer bound makes Clear fail.
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

// One bit per channel for D3DRS_COLORWRITEENABLE: red, green and blue together are 7, and with
// alpha 15. Zero still lets depth and stencil be written.
inline constexpr DWORD D3DCOLORWRITEENABLE_RED = 1u << 0;
inline constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 1u << 1;
inline constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 1u << 2;
inline constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 1u << 3;

// Bit n enables plane n in D3DRS_CLIPPLANEENABLE, so planes 0 and 2 together are 5.
inline constexpr DWORD D3DCLIPPLANE0 = 1u << 0;
inline constexpr DWORD D3DCLIPPLANE1 = 1u << 1;
inline constexpr DWORD D3DCLIPPLANE2 = 1u << 2;
inline constexpr DWORD D3DCLIPPLANE3 = 1u << 3;
inline constexpr DWORD D3DCLIPPLANE4 = 1u << 4;
inline constexpr DWORD D3DCLIPPLANE5 = 1u << 5;
inline constexpr DWORD D3DMAXUSERCLIPPLANES = 32;

inline constexpr DWORD D3DFVF_RESERVED0 = 0x0001;
// Cuts out the position field, whose entries are values to compare, not independent flags.
// D3DFVF_XYZB1 is 0x0006 and so contains the bit of D3DFVF_XYZRHW; testing that bit alone would
// mistake blended vertices for pretransformed ones. Mask first, then compare for equality.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
inline constexpr DWORD D3DFVF_XYZ = 0x0002;
// Position is already in screen space with a reciprocal w, four floats in all, and such vertices
// skip transformation and lighting.
inline constexpr DWORD D3DFVF_XYZRHW = 0x0004;
// The B number counts the floats of blend data after the position: B1 makes 16 bytes, B3 makes 24.
inline constexpr DWORD D3DFVF_XYZB1 = 0x0006;
inline constexpr DWORD D3DFVF_XYZB2 = 0x0008;
inline constexpr DWORD D3DFVF_XYZB3 = 0x000a;
inline constexpr DWORD D3DFVF_XYZB4 = 0x000c;
inline constexpr DWORD D3DFVF_XYZB5 = 0x000e;
inline constexpr DWORD D3DFVF_XYZW = 0x4002;
inline constexpr DWORD D3DFVF_NORMAL = 0x0010;
inline constexpr DWORD D3DFVF_PSIZE = 0x0020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x0040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x0080;
// The number of coordinate sets is a field, read as (fvf & mask) >> 8. XYZ with DIFFUSE and TEX1
// is 0x0142, giving 1 set; with two floats in that set the vertex takes 12 + 4 + 8 = 24 bytes.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0x0f00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x0000;
inline constexpr DWORD D3DFVF_TEX1 = 0x0100;
inline constexpr DWORD D3DFVF_TEX2 = 0x0200;
inline constexpr DWORD D3DFVF_TEX3 = 0x0300;
inline constexpr DWORD D3DFVF_TEX4 = 0x0400;
inline constexpr DWORD D3DFVF_TEX5 = 0x0500;
inline constexpr DWORD D3DFVF_TEX6 = 0x0600;
inline constexpr DWORD D3DFVF_TEX7 = 0x0700;
inline constexpr DWORD D3DFVF_TEX8 = 0x0800;
// Says that the last blend value is four packed byte indices into the matrices instead of a float
// weight.
inline constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
inline constexpr DWORD D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
inline constexpr DWORD D3DFVF_RESERVED2 = 0x6000;

// The low four bits pick the source of an argument, and the two bits above modify it.
// D3DTA_TEXTURE with D3DTA_COMPLEMENT is 0x12: masking gives 2, the texture, which is then read as
// 1 minus its value.
inline constexpr DWORD D3DTA_SELECTMASK = 0x0000000f;
inline constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
inline constexpr DWORD D3DTA_CURRENT = 0x00000001;
inline constexpr DWORD D3DTA_TEXTURE = 0x00000002;
inline constexpr DWORD D3DTA_TFACTOR = 0x00000003;
inline constexpr DWORD D3DTA_SPECULAR = 0x00000004;
inline constexpr DWORD D3DTA_TEMP = 0x00000005;
inline constexpr DWORD D3DTA_CONSTANT = 0x00000006;
inline constexpr DWORD D3DTA_COMPLEMENT = 0x00000010;
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x00000020;

// These modes go into D3DTSS_TEXCOORDINDEX above the set number. With PASSTHRU the number picks
// the vertex's own coordinates; with the others the coordinates are generated, and the number only
// supplies the wrap mode.
inline constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
inline constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
inline constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
inline constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
inline constexpr DWORD D3DTSS_TCI_SPHEREMAP = 0x40000;

// A resource with this usage must live in D3DPOOL_DEFAULT, so it has to be made again after a
// Reset.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
inline constexpr DWORD D3DUSAGE_DONOTCLIP = 0x00000020;
inline constexpr DWORD D3DUSAGE_POINTS = 0x00000040;
inline constexpr DWORD D3DUSAGE_RTPATCHES = 0x00000080;
inline constexpr DWORD D3DUSAGE_NPATCHES = 0x00000100;
// Permits locks with D3DLOCK_DISCARD. It cannot be joined with D3DPOOL_MANAGED.
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;
inline constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x00000400;
inline constexpr DWORD D3DUSAGE_DMAP = 0x00004000;

inline constexpr DWORD D3DLOCK_READONLY = 0x0010;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x0800;
// A promise by the caller not to touch data that earlier draws may still be reading, which lets
// the lock return without waiting.
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
// Gives up the old contents and may hand back fresh memory, so the whole locked resource has to be
// written again.
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;
inline constexpr DWORD D3DLOCK_DONOTWAIT = 0x4000;
inline constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Bits for the D3DRS_WRAP states, where U and V together are 3. They choose the shorter way round
// when interpolating coordinates and are unrelated to D3DTADDRESS_WRAP.
inline constexpr DWORD D3DWRAP_U = 1;
inline constexpr DWORD D3DWRAP_V = 2;
inline constexpr DWORD D3DWRAP_W = 4;

// Sampler numbers from here on lie outside the pixel samplers; the four vertex samplers come out
// as 257 to 260.
inline constexpr DWORD D3DDMAPSAMPLER = 256;
inline constexpr DWORD D3DVERTEXTEXTURESAMPLER0 = D3DDMAPSAMPLER + 1;
inline constexpr DWORD D3DVERTEXTEXTURESAMPLER1 = D3DDMAPSAMPLER + 2;
inline constexpr DWORD D3DVERTEXTEXTURESAMPLER2 = D3DDMAPSAMPLER + 3;
inline constexpr DWORD D3DVERTEXTEXTURESAMPLER3 = D3DDMAPSAMPLER + 4;
inline constexpr DWORD D3D_MAX_SIMULTANEOUS_RENDERTARGETS = 4;

// Without it Direct3D may switch the calling thread's x87 unit to single precision, which changes
// the results of double arithmetic elsewhere on that thread.
inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x00000002;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x00000004;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x00000010;
// One of the software, hardware and mixed vertex processing flags must be given when a device is
// created, and they exclude one another.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x00000080;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;
inline constexpr UINT D3D_SDK_VERSION = 32;

inline constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;
inline constexpr DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x00000002;
inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
// A single high bit rather than a count: Present does not wait for the vertical blank.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// ---------------------------------------------------------------------------------------------
// Structures, in the platform's layout.
struct D3DCOLORVALUE {
    // Channels are floats in the order red, green, blue, alpha, whereas the packed D3DCOLOR has
    // alpha at the top.
    float r;
    float g;
    float b;
    float a;
};

struct D3DVECTOR {
    float x;
    float y;
    float z;
};

struct D3DMATRIX {
    // Both views cover the same 16 floats row by row, with names counted from 1 and indices from
    // 0: _41 is m[3][0]. Direct3D multiplies row vectors from the left, so a translation sits in
    // _41, _42 and _43.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    // The depth range that projected z is mapped to, normally 0 to 1. A fully zeroed viewport
    // would flatten all depth to 0.
    float MinZ;
    float MaxZ;
};

// The same four edges as RECT under other names, but a separate type, so Clear does not accept a
// RECT pointer without a cast.
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

struct D3DBOX {
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// Pixel (x, y) lies at pBits plus y * Pitch plus x times the pixel size. With a Pitch of 1024 and
// 4-byte pixels, (3, 2) is at byte 2048 + 12 = 2060. Pitch may be larger than the row's pixels
// need.
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    // Reads D3DRTYPE_SURFACE even when the description comes from a texture's GetLevelDesc, since
    // it describes that one level.
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// Which fields count depends on Type: a directional light ignores Position, Range and attenuation,
// a point light ignores Direction, and the cone angles matter for spotlights alone.
struct D3DLIGHT9 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    // Brightness at distance d is divided by A0 + A1 * d + A2 * d * d. With 1, 0.5 and 0, a light
    // at distance 2 is at half strength. All three at zero would divide by zero.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // The full angle of the bright inner cone in radians; it must not exceed Phi, the outer cone,
    // beyond which there is no light.
    float Theta;
    float Phi;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

struct D3DCLIPSTATUS9 {
    DWORD ClipUnion;
    DWORD ClipIntersection;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DDEVICE_CREATION_PARAMETERS {
    UINT AdapterOrdinal;
    D3DDEVTYPE DeviceType;
    HWND hFocusWindow;
    DWORD BehaviorFlags;
};

// Passed to Reset by a non-const pointer because Direct3D writes the values it settled on back
// into it.
struct D3DPRESENT_PARAMETERS {
    // Zero for width or height in windowed mode means the size of the window's client area.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    WINBOOL Windowed;
    WINBOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    // Must be 0 in windowed mode, where the desktop sets the rate.
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DRASTER_STATUS {
    WINBOOL InVBlank;
    UINT ScanLine;
};

struct D3DGAMMARAMP {
    // Entries span the full 16 bits, so an unchanged ramp is i * 257: entry 255 is 65535.
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

// Eight bytes describing one vertex component. CreateVertexDeclaration takes an array without a
// count, so the list must finish with the end marker, whose Stream is 0xFF.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

struct D3DRECTPATCH_INFO {
    UINT StartVertexOffsetWidth;
    UINT StartVertexOffsetHeight;
    UINT Width;
    UINT Height;
    UINT Stride;
    D3DBASISTYPE Basis;
    D3DDEGREETYPE Degree;
};

struct D3DTRIPATCH_INFO {
    UINT StartVertexOffset;
    UINT NumVertices;
    D3DBASISTYPE Basis;
    D3DDEGREETYPE Degree;
};

// Device capabilities (<d3d9caps.h>).
struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
};

struct D3DPSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
    INT NumInstructionSlots;
};

// Made of 76 four-byte members, 304 bytes in all. The caller supplies the storage and the device
// fills it, so a member added or dropped would move those after it.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth, MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    // Can be larger than MaxSimultaneousTextures, because a stage may combine colours without
    // reading a texture. Code that binds textures has to respect the smaller limit.
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    // A limit for a single draw call; larger meshes have to be split.
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    // The low 16 bits hold the version as major and minor bytes: 2.0 ends in 0x0200. The high half
    // tells vertex from pixel shaders, so comparisons must use like with like.
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float PixelShader1xMaxValue;
    DWORD DevCaps2;
    float MaxNpatchTessellationLevel;
    DWORD Reserved5;
    UINT MasterAdapterOrdinal;
    UINT AdapterOrdinalInGroup;
    UINT NumberOfAdaptersInGroup;
    DWORD DeclTypes;
    // How many render targets can be bound at once, which bounds the index for SetRenderTarget.
    DWORD NumSimultaneousRTs;
    DWORD StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
    DWORD VertexTextureFilterCaps;
    DWORD MaxVShaderInstructionsExecuted;
    DWORD MaxPShaderInstructionsExecuted;
    DWORD MaxVertexShader30InstructionSlots;
    DWORD MaxPixelShader30InstructionSlots;
};
