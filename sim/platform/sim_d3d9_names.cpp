/*
 * Turns Direct3D 9 numbers into the names of their constants, for text that people read. Each kind
 * of number has its own function, because the same value means different things in different
 * enumerations: 1 is D3DTSS_COLOROP as a stage state but D3DSAMP_ADDRESSU as a sampler state. A
 * value without a name is still shown, in decimal for the enumerations and in hexadecimal for
 * results, so nothing is lost. For render and stage states a second function returns null instead,
 * which lets a caller tell a known state from an unknown one. The functions keep no state and can
 * be called in any order.
 */
#include "sim/platform/sim_d3d9_names.h"

#include <cstdio>

namespace trevik::sim {

// The names are string literals, so the returned pointer stays valid for the whole run and must
// not be freed. Null means the value is not in the list, and a caller has to test for it before
// using the text.
const char* renderStateKnownName(DWORD value) {
    switch (value) {
        // The enumeration starts at 7 with this state and has gaps, so a table indexed by value
        // would need empty places. The switch needs none, and a state listed twice would not
        // compile.
        case D3DRS_ZENABLE: return "D3DRS_ZENABLE";
        case D3DRS_FILLMODE: return "D3DRS_FILLMODE";
        case D3DRS_SHADEMODE: return "D3DRS_SHADEMODE";
        case D3DRS_ZWRITEENABLE: return "D3DRS_ZWRITEENABLE";
        case D3DRS_ALPHATESTENABLE: return "D3DRS_ALPHATESTENABLE";
        case D3DRS_LASTPIXEL: return "D3DRS_LASTPIXEL";
        case D3DRS_SRCBLEND: return "D3DRS_SRCBLEND";
        case D3DRS_DESTBLEND: return "D3DRS_DESTBLEND";
        case D3DRS_CULLMODE: return "D3DRS_CULLMODE";
        case D3DRS_ZFUNC: return "D3DRS_ZFUNC";
        case D3DRS_ALPHAREF: return "D3DRS_ALPHAREF";
        case D3DRS_ALPHAFUNC: return "D3DRS_ALPHAFUNC";
        case D3DRS_DITHERENABLE: return "D3DRS_DITHERENABLE";
        case D3DRS_ALPHABLENDENABLE: return "D3DRS_ALPHABLENDENABLE";
        case D3DRS_FOGENABLE: return "D3DRS_FOGENABLE";
        case D3DRS_SPECULARENABLE: return "D3DRS_SPECULARENABLE";
        case D3DRS_FOGCOLOR: return "D3DRS_FOGCOLOR";
        case D3DRS_FOGTABLEMODE: return "D3DRS_FOGTABLEMODE";
        case D3DRS_FOGSTART: return "D3DRS_FOGSTART";
        case D3DRS_FOGEND: return "D3DRS_FOGEND";
        case D3DRS_FOGDENSITY: return "D3DRS_FOGDENSITY";
        case D3DRS_RANGEFOGENABLE: return "D3DRS_RANGEFOGENABLE";
        case D3DRS_STENCILENABLE: return "D3DRS_STENCILENABLE";
        case D3DRS_STENCILFAIL: return "D3DRS_STENCILFAIL";
        case D3DRS_STENCILZFAIL: return "D3DRS_STENCILZFAIL";
        case D3DRS_STENCILPASS: return "D3DRS_STENCILPASS";
        case D3DRS_STENCILFUNC: return "D3DRS_STENCILFUNC";
        case D3DRS_STENCILREF: return "D3DRS_STENCILREF";
        case D3DRS_STENCILMASK: return "D3DRS_STENCILMASK";
        case D3DRS_STENCILWRITEMASK: return "D3DRS_STENCILWRITEMASK";
        case D3DRS_TEXTUREFACTOR: return "D3DRS_TEXTUREFACTOR";
        // WRAP0 to WRAP7 have the values 128 to 135. WRAP8 to WRAP15 do not follow on from them
        // but start again at 198, so one offset from WRAP0 cannot produce all sixteen names.
        case D3DRS_WRAP0: return "D3DRS_WRAP0";
        case D3DRS_WRAP1: return "D3DRS_WRAP1";
        case D3DRS_WRAP2: return "D3DRS_WRAP2";
        case D3DRS_WRAP3: return "D3DRS_WRAP3";
        case D3DRS_WRAP4: return "D3DRS_WRAP4";
        case D3DRS_WRAP5: return "D3DRS_WRAP5";
        case D3DRS_WRAP6: return "D3DRS_WRAP6";
        case D3DRS_WRAP7: return "D3DRS_WRAP7";
        case D3DRS_CLIPPING: return "D3DRS_CLIPPING";
        case D3DRS_LIGHTING: return "D3DRS_LIGHTING";
        case D3DRS_AMBIENT: return "D3DRS_AMBIENT";
        case D3DRS_FOGVERTEXMODE: return "D3DRS_FOGVERTEXMODE";
        case D3DRS_COLORVERTEX: return "D3DRS_COLORVERTEX";
        case D3DRS_LOCALVIEWER: return "D3DRS_LOCALVIEWER";
        case D3DRS_NORMALIZENORMALS: return "D3DRS_NORMALIZENORMALS";
        case D3DRS_DIFFUSEMATERIALSOURCE: return "D3DRS_DIFFUSEMATERIALSOURCE";
        case D3DRS_SPECULARMATERIALSOURCE: return "D3DRS_SPECULARMATERIALSOURCE";
        case D3DRS_AMBIENTMATERIALSOURCE: return "D3DRS_AMBIENTMATERIALSOURCE";
        case D3DRS_EMISSIVEMATERIALSOURCE: return "D3DRS_EMISSIVEMATERIALSOURCE";
        case D3DRS_VERTEXBLEND: return "D3DRS_VERTEXBLEND";
        case D3DRS_CLIPPLANEENABLE: return "D3DRS_CLIPPLANEENABLE";
        case D3DRS_POINTSIZE: return "D3DRS_POINTSIZE";
        case D3DRS_POINTSIZE_MIN: return "D3DRS_POINTSIZE_MIN";
        case D3DRS_POINTSPRITEENABLE: return "D3DRS_POINTSPRITEENABLE";
        case D3DRS_POINTSCALEENABLE: return "D3DRS_POINTSCALEENABLE";
        case D3DRS_POINTSCALE_A: return "D3DRS_POINTSCALE_A";
        case D3DRS_POINTSCALE_B: return "D3DRS_POINTSCALE_B";
        case D3DRS_POINTSCALE_C: return "D3DRS_POINTSCALE_C";
        case D3DRS_MULTISAMPLEANTIALIAS: return "D3DRS_MULTISAMPLEANTIALIAS";
        case D3DRS_MULTISAMPLEMASK: return "D3DRS_MULTISAMPLEMASK";
        case D3DRS_PATCHEDGESTYLE: return "D3DRS_PATCHEDGESTYLE";
        case D3DRS_DEBUGMONITORTOKEN: return "D3DRS_DEBUGMONITORTOKEN";
        // Numbered apart from D3DRS_POINTSIZE and D3DRS_POINTSIZE_MIN, so the three cannot be
        // treated as a run.
        case D3DRS_POINTSIZE_MAX: return "D3DRS_POINTSIZE_MAX";
        case D3DRS_INDEXEDVERTEXBLENDENABLE: return "D3DRS_INDEXEDVERTEXBLENDENABLE";
        case D3DRS_COLORWRITEENABLE: return "D3DRS_COLORWRITEENABLE";
        case D3DRS_TWEENFACTOR: return "D3DRS_TWEENFACTOR";
        case D3DRS_BLENDOP: return "D3DRS_BLENDOP";
        case D3DRS_POSITIONDEGREE: return "D3DRS_POSITIONDEGREE";
        case D3DRS_NORMALDEGREE: return "D3DRS_NORMALDEGREE";
        case D3DRS_SCISSORTESTENABLE: return "D3DRS_SCISSORTESTENABLE";
        case D3DRS_SLOPESCALEDEPTHBIAS: return "D3DRS_SLOPESCALEDEPTHBIAS";
        case D3DRS_ANTIALIASEDLINEENABLE: return "D3DRS_ANTIALIASEDLINEENABLE";
        case D3DRS_MINTESSELLATIONLEVEL: return "D3DRS_MINTESSELLATIONLEVEL";
        case D3DRS_MAXTESSELLATIONLEVEL: return "D3DRS_MAXTESSELLATIONLEVEL";
        case D3DRS_ADAPTIVETESS_X: return "D3DRS_ADAPTIVETESS_X";
        case D3DRS_ADAPTIVETESS_Y: return "D3DRS_ADAPTIVETESS_Y";
        case D3DRS_ADAPTIVETESS_Z: return "D3DRS_ADAPTIVETESS_Z";
        case D3DRS_ADAPTIVETESS_W: return "D3DRS_ADAPTIVETESS_W";
        case D3DRS_ENABLEADAPTIVETESSELLATION: return "D3DRS_ENABLEADAPTIVETESSELLATION";
        case D3DRS_TWOSIDEDSTENCILMODE: return "D3DRS_TWOSIDEDSTENCILMODE";
        case D3DRS_CCW_STENCILFAIL: return "D3DRS_CCW_STENCILFAIL";
        case D3DRS_CCW_STENCILZFAIL: return "D3DRS_CCW_STENCILZFAIL";
        case D3DRS_CCW_STENCILPASS: return "D3DRS_CCW_STENCILPASS";
        case D3DRS_CCW_STENCILFUNC: return "D3DRS_CCW_STENCILFUNC";
        // The masks for render targets 1 to 3 are 190 to 192, away from D3DRS_COLORWRITEENABLE at
        // 168, which serves target 0.
        case D3DRS_COLORWRITEENABLE1: return "D3DRS_COLORWRITEENABLE1";
        case D3DRS_COLORWRITEENABLE2: return "D3DRS_COLORWRITEENABLE2";
        case D3DRS_COLORWRITEENABLE3: return "D3DRS_COLORWRITEENABLE3";
        case D3DRS_BLENDFACTOR: return "D3DRS_BLENDFACTOR";
        case D3DRS_SRGBWRITEENABLE: return "D3DRS_SRGBWRITEENABLE";
        case D3DRS_DEPTHBIAS: return "D3DRS_DEPTHBIAS";
        // Second block of wrap states, 198 to 205.
        case D3DRS_WRAP8: return "D3DRS_WRAP8";
        case D3DRS_WRAP9: return "D3DRS_WRAP9";
        case D3DRS_WRAP10: return "D3DRS_WRAP10";
        case D3DRS_WRAP11: return "D3DRS_WRAP11";
        case D3DRS_WRAP12: return "D3DRS_WRAP12";
        case D3DRS_WRAP13: return "D3DRS_WRAP13";
        case D3DRS_WRAP14: return "D3DRS_WRAP14";
        case D3DRS_WRAP15: return "D3DRS_WRAP15";
        case D3DRS_SEPARATEALPHABLENDENABLE: return "D3DRS_SEPARATEALPHABLENDENABLE";
        case D3DRS_SRCBLENDALPHA: return "D3DRS_SRCBLENDALPHA";
        case D3DRS_DESTBLENDALPHA: return "D3DRS_DESTBLENDALPHA";
        case D3DRS_BLENDOPALPHA: return "D3DRS_BLENDOPALPHA";
        // Reached by numbers in the gaps as well as those past the end: 10, between
        // D3DRS_SHADEMODE at 9 and D3DRS_ZWRITEENABLE at 14, gives null.
        default: return nullptr;
    }
}

// Always gives printable text: 7 becomes "D3DRS_ZENABLE" and 10, which has no name, becomes "10".
std::string renderStateName(DWORD value) {
    const char* known = renderStateKnownName(value);
    // The null test has to come before the conversion, since building a std::string from a null
    // pointer is undefined behaviour.
    return known != nullptr ? known : std::to_string(value);
}

// Follows the same contract as renderStateKnownName: a literal that lives for the whole run, or
// null for a value outside the list.
const char* stageStateKnownName(DWORD value) {
    switch (value) {
        case D3DTSS_COLOROP: return "D3DTSS_COLOROP";
        case D3DTSS_COLORARG1: return "D3DTSS_COLORARG1";
        case D3DTSS_COLORARG2: return "D3DTSS_COLORARG2";
        case D3DTSS_ALPHAOP: return "D3DTSS_ALPHAOP";
        case D3DTSS_ALPHAARG1: return "D3DTSS_ALPHAARG1";
        case D3DTSS_ALPHAARG2: return "D3DTSS_ALPHAARG2";
        case D3DTSS_BUMPENVMAT00: return "D3DTSS_BUMPENVMAT00";
        case D3DTSS_BUMPENVMAT01: return "D3DTSS_BUMPENVMAT01";
        case D3DTSS_BUMPENVMAT10: return "D3DTSS_BUMPENVMAT10";
        case D3DTSS_BUMPENVMAT11: return "D3DTSS_BUMPENVMAT11";
        case D3DTSS_TEXCOORDINDEX: return "D3DTSS_TEXCOORDINDEX";
        // The values jump from 11 for D3DTSS_TEXCOORDINDEX to 22 here, so 12 to 21 fall through to
        // the default.
        case D3DTSS_BUMPENVLSCALE: return "D3DTSS_BUMPENVLSCALE";
        case D3DTSS_BUMPENVLOFFSET: return "D3DTSS_BUMPENVLOFFSET";
        case D3DTSS_TEXTURETRANSFORMFLAGS: return "D3DTSS_TEXTURETRANSFORMFLAGS";
        // The third arguments are numbered 26 and 27, far from COLORARG1 and ALPHAARG1, so an
        // argument's number cannot be worked out from its index.
        case D3DTSS_COLORARG0: return "D3DTSS_COLORARG0";
        case D3DTSS_ALPHAARG0: return "D3DTSS_ALPHAARG0";
        case D3DTSS_RESULTARG: return "D3DTSS_RESULTARG";
        case D3DTSS_CONSTANT: return "D3DTSS_CONSTANT";
        default: return nullptr;
    }
}

// Falls back to decimal as renderStateName does: 1 becomes "D3DTSS_COLOROP" and 12 becomes "12".
std::string stageStateName(DWORD value) {
    const char* known = stageStateKnownName(value);
    return known != nullptr ? known : std::to_string(value);
}

// Has no variant that returns null, so a caller cannot ask whether the state was known except by
// looking at the text. The named states run from 1 to 13 without a gap; 0 and 14 come back as "0"
// and "14".
std::string samplerStateName(DWORD value) {
    switch (value) {
        case D3DSAMP_ADDRESSU: return "D3DSAMP_ADDRESSU";
        case D3DSAMP_ADDRESSV: return "D3DSAMP_ADDRESSV";
        case D3DSAMP_ADDRESSW: return "D3DSAMP_ADDRESSW";
        case D3DSAMP_BORDERCOLOR: return "D3DSAMP_BORDERCOLOR";
        case D3DSAMP_MAGFILTER: return "D3DSAMP_MAGFILTER";
        case D3DSAMP_MINFILTER: return "D3DSAMP_MINFILTER";
        case D3DSAMP_MIPFILTER: return "D3DSAMP_MIPFILTER";
        case D3DSAMP_MIPMAPLODBIAS: return "D3DSAMP_MIPMAPLODBIAS";
        case D3DSAMP_MAXMIPLEVEL: return "D3DSAMP_MAXMIPLEVEL";
        case D3DSAMP_MAXANISOTROPY: return "D3DSAMP_MAXANISOTROPY";
        case D3DSAMP_SRGBTEXTURE: return "D3DSAMP_SRGBTEXTURE";
        case D3DSAMP_ELEMENTINDEX: return "D3DSAMP_ELEMENTINDEX";
        case D3DSAMP_DMAPOFFSET: return "D3DSAMP_DMAPOFFSET";
        default: return std::to_string(value);
    }
}

// Tries the two single names first, then the texture and world ranges, whose names carry an index
// worked out from the value.
std::string transformName(DWORD value) {
    switch (value) {
        case D3DTS_VIEW: return "D3DTS_VIEW";
        case D3DTS_PROJECTION: return "D3DTS_PROJECTION";
        // Leaves the switch without returning, so that the range checks below get their turn.
        default: break;
    }
    // The eight texture transforms are consecutive, 16 to 23, so the difference from the first is
    // the stage number: 18 becomes "D3DTS_TEXTURE2".
    if (value >= D3DTS_TEXTURE0 && value <= D3DTS_TEXTURE7) return "D3DTS_TEXTURE" + std::to_string(value - D3DTS_TEXTURE0);
    // The headers define D3DTS_WORLD as world matrix 0, so 256 gets this shorter name and the
    // indexed form below starts at 1.
    if (value == 256) return "D3DTS_WORLD";
    // World matrices take 256 values: 257 becomes "D3DTS_WORLDMATRIX(1)" and 511 becomes
    // "D3DTS_WORLDMATRIX(255)". From 512 on the plain number is returned.
    if (value > 256 && value < 512) return "D3DTS_WORLDMATRIX(" + std::to_string(value - 256) + ")";
    return std::to_string(value);
}

// Most formats are small numbers, but some are four-character codes packed into the DWORD, so the
// values are spread too widely for a table indexed by value.
std::string formatName(DWORD value) {
    switch (value) {
        // This format is 0, so a zeroed field reads as a name and not as "0".
        case D3DFMT_UNKNOWN: return "D3DFMT_UNKNOWN";
        case D3DFMT_R8G8B8: return "D3DFMT_R8G8B8";
        case D3DFMT_A8R8G8B8: return "D3DFMT_A8R8G8B8";
        case D3DFMT_X8R8G8B8: return "D3DFMT_X8R8G8B8";
        case D3DFMT_R5G6B5: return "D3DFMT_R5G6B5";
        case D3DFMT_X1R5G5B5: return "D3DFMT_X1R5G5B5";
        case D3DFMT_A1R5G5B5: return "D3DFMT_A1R5G5B5";
        case D3DFMT_A4R4G4B4: return "D3DFMT_A4R4G4B4";
        case D3DFMT_R3G3B2: return "D3DFMT_R3G3B2";
        case D3DFMT_A8: return "D3DFMT_A8";
        case D3DFMT_A8R3G3B2: return "D3DFMT_A8R3G3B2";
        case D3DFMT_X4R4G4B4: return "D3DFMT_X4R4G4B4";
        case D3DFMT_A2B10G10R10: return "D3DFMT_A2B10G10R10";
        case D3DFMT_A8B8G8R8: return "D3DFMT_A8B8G8R8";
        case D3DFMT_X8B8G8R8: return "D3DFMT_X8B8G8R8";
        case D3DFMT_G16R16: return "D3DFMT_G16R16";
        case D3DFMT_A2R10G10B10: return "D3DFMT_A2R10G10B10";
        case D3DFMT_A16B16G16R16: return "D3DFMT_A16B16G16R16";
        case D3DFMT_A8P8: return "D3DFMT_A8P8";
        case D3DFMT_P8: return "D3DFMT_P8";
        case D3DFMT_L8: return "D3DFMT_L8";
        case D3DFMT_A8L8: return "D3DFMT_A8L8";
        case D3DFMT_A4L4: return "D3DFMT_A4L4";
        case D3DFMT_V8U8: return "D3DFMT_V8U8";
        case D3DFMT_L6V5U5: return "D3DFMT_L6V5U5";
        case D3DFMT_X8L8V8U8: return "D3DFMT_X8L8V8U8";
        case D3DFMT_Q8W8V8U8: return "D3DFMT_Q8W8V8U8";
        case D3DFMT_V16U16: return "D3DFMT_V16U16";
        case D3DFMT_A2W10V10U10: return "D3DFMT_A2W10V10U10";
        // The packed YUV and DXT formats, with the three multi-element ones after them, are
        // four-character codes, first character in the lowest byte.
        case D3DFMT_UYVY: return "D3DFMT_UYVY";
        case D3DFMT_YUY2: return "D3DFMT_YUY2";
        case D3DFMT_DXT1: return "D3DFMT_DXT1";
        case D3DFMT_DXT2: return "D3DFMT_DXT2";
        case D3DFMT_DXT3: return "D3DFMT_DXT3";
        case D3DFMT_DXT4: return "D3DFMT_DXT4";
        case D3DFMT_DXT5: return "D3DFMT_DXT5";
        case D3DFMT_MULTI2_ARGB8: return "D3DFMT_MULTI2_ARGB8";
        case D3DFMT_G8R8_G8B8: return "D3DFMT_G8R8_G8B8";
        case D3DFMT_R8G8_B8G8: return "D3DFMT_R8G8_B8G8";
        // The lockable 16-bit depth format and D3DFMT_D16 are separate values, 70 and 80, and keep
        // separate names.
        case D3DFMT_D16_LOCKABLE: return "D3DFMT_D16_LOCKABLE";
        case D3DFMT_D32: return "D3DFMT_D32";
        case D3DFMT_D15S1: return "D3DFMT_D15S1";
        case D3DFMT_D24S8: return "D3DFMT_D24S8";
        case D3DFMT_D24X8: return "D3DFMT_D24X8";
        case D3DFMT_D24X4S4: return "D3DFMT_D24X4S4";
        case D3DFMT_D16: return "D3DFMT_D16";
        // A luminance format, not a depth one, although its value 81 lies between those of depth
        // formats.
        case D3DFMT_L16: return "D3DFMT_L16";
        case D3DFMT_D32F_LOCKABLE: return "D3DFMT_D32F_LOCKABLE";
        case D3DFMT_D24FS8: return "D3DFMT_D24FS8";
        // The Windows headers declare this format and S8_LOCKABLE only when the 9Ex types are not
        // disabled, so building with them disabled would break these cases.
        case D3DFMT_D32_LOCKABLE: return "D3DFMT_D32_LOCKABLE";
        case D3DFMT_S8_LOCKABLE: return "D3DFMT_S8_LOCKABLE";
        case D3DFMT_VERTEXDATA: return "D3DFMT_VERTEXDATA";
        case D3DFMT_INDEX16: return "D3DFMT_INDEX16";
        case D3DFMT_INDEX32: return "D3DFMT_INDEX32";
        case D3DFMT_Q16W16V16U16: return "D3DFMT_Q16W16V16U16";
        case D3DFMT_R16F: return "D3DFMT_R16F";
        case D3DFMT_G16R16F: return "D3DFMT_G16R16F";
        case D3DFMT_A16B16G16R16F: return "D3DFMT_A16B16G16R16F";
        case D3DFMT_R32F: return "D3DFMT_R32F";
        case D3DFMT_G32R32F: return "D3DFMT_G32R32F";
        case D3DFMT_A32B32G32R32F: return "D3DFMT_A32B32G32R32F";
        case D3DFMT_CxV8U8: return "D3DFMT_CxV8U8";
        // This and the next two cases also depend on the 9Ex types being declared.
        case D3DFMT_A1: return "D3DFMT_A1";
        case D3DFMT_A2B10G10R10_XR_BIAS: return "D3DFMT_A2B10G10R10_XR_BIAS";
        case D3DFMT_BINARYBUFFER: return "D3DFMT_BINARYBUFFER";
        // A four-character code that is not listed shows up as a large decimal: NV12, 0x3231564E,
        // becomes "842094158".
        default: return std::to_string(value);
    }
}

// The four pools are 0 to 3. D3DPOOL_DEFAULT is 0, so a zeroed field reads as the default pool; 4
// becomes "4".
std::string poolName(DWORD value) {
    switch (value) {
        case D3DPOOL_DEFAULT: return "D3DPOOL_DEFAULT";
        case D3DPOOL_MANAGED: return "D3DPOOL_MANAGED";
        case D3DPOOL_SYSTEMMEM: return "D3DPOOL_SYSTEMMEM";
        case D3DPOOL_SCRATCH: return "D3DPOOL_SCRATCH";
        default: return std::to_string(value);
    }
}

// Compares the exact value and not just success or failure, so a success code other than D3D_OK is
// shown as a number: 1 becomes "0x00000001".
std::string resultName(HRESULT result) {
    struct Named {
        HRESULT value;
        const char* name;
    };
    // Built at compile time and shared by all calls, so a new entry needs a constant value. The
    // search stops at the first match, so if two entries had the same value only the earlier name
    // would appear.
    static constexpr Named names[] = {
        {D3D_OK, "D3D_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_FAIL, "E_FAIL"},
    };
    for (const Named& named : names) {
        if (named.value == result) return named.name;
    }
    // HRESULT is signed and failures are negative, so decimal would hide the familiar code. The
    // cast keeps the bits: -2147024809 becomes "0x80070057".
    return hexValue(static_cast<DWORD>(result));
}

// Pads to eight digits, so 255 becomes "0x000000FF". The text is at most ten characters and a
// terminator, which fits the buffer of 16.
std::string hexValue(DWORD value) {
    char text[16];
    // The cast makes the argument match %X whatever integer type DWORD is defined as.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace trevik::sim
