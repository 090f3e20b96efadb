/*
 * Lets code written against Win32 compile and run where that API is absent. The integer aliases
 * have fixed widths, so DWORD and LONG stay 32 bits even where the native long has 64, while the
 * _PTR types and SIZE_T follow the build's pointer size. Calls that fail report through their
 * return value and leave the reason for GetLastError. Handles and addresses travel as plain
 * pointers, which callers pass back to these functions.
 */
#pragma once
// The subset of the Windows API that the plug-in uses, declared for the simulated platform: the
// same names, constant values and documented semantics, implemented over the simulated process
// (memory regions, files under a test's directory, a scripted keyboard and focus).

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using INT = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using SIZE_T = std::size_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using HANDLE = void*;

// Left incomplete so that HWND and HINSTANCE are distinct pointer types: passing one for the other
// fails to compile, whereas HANDLE, a void*, accepts either.
struct HWND__;
struct HINSTANCE__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPOVERLAPPED = OVERLAPPED*;

#define WINAPI
#define APIENTRY
#define CALLBACK

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Counts characters including the terminating null, so a path has at most 259. A WCHAR array of
// this length takes 1040 bytes where wchar_t has four, so character counts and byte counts must
// not be mixed.
inline constexpr DWORD MAX_PATH = 260;

// Module entry reasons.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// Error codes (GetLastError).
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_NOACCESS = 998;

// Memory states, types and protections (VirtualQuery, VirtualProtect, VirtualAlloc).
inline constexpr DWORD MEM_COMMIT = 0x1000;
// Combines with MEM_COMMIT as bits: reserving and committing in one call passes 0x3000.
inline constexpr DWORD MEM_RESERVE = 0x2000;
inline constexpr DWORD MEM_DECOMMIT = 0x4000;
inline constexpr DWORD MEM_RELEASE = 0x8000;
inline constexpr DWORD MEM_FREE = 0x10000;
inline constexpr DWORD MEM_PRIVATE = 0x20000;
inline constexpr DWORD MEM_MAPPED = 0x40000;
inline constexpr DWORD MEM_IMAGE = 0x1000000;

inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_WRITECOPY = 0x08;
inline constexpr DWORD PAGE_EXECUTE = 0x10;
inline constexpr DWORD PAGE_EXECUTE_READ = 0x20;
inline constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;
inline constexpr DWORD PAGE_EXECUTE_WRITECOPY = 0x80;
// A modifier added to one of the base protections above: a guarded read-write page reports 0x104,
// so comparing Protect with PAGE_READWRITE alone misses it.
inline constexpr DWORD PAGE_GUARD = 0x100;
inline constexpr DWORD PAGE_NOCACHE = 0x200;

// RegionSize counts from BaseAddress, not from the address asked about: with base 0x401000 and
// size 0x3000, the next region starts at 0x404000. For a MEM_FREE region only BaseAddress,
// RegionSize and State mean anything, so test State first.
struct MEMORY_BASIC_INFORMATION {
    PVOID BaseAddress;
    PVOID AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;

// Files (CreateFileW).
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// All bits set, not null, so a null test does not catch a failed CreateFileW. It is const rather
// than constexpr because reinterpret_cast is not allowed in a constant expression.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Virtual keys the plug-in names.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_F10 = 0x79;

DWORD GetLastError();
void SetLastError(DWORD error);

// Modules.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR name);
BOOL DisableThreadLibraryCalls(HMODULE module);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

// Memory. Addresses are host addresses carried in pointer-sized values.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length);
// Protection changes by whole pages: two bytes at 0x401FFF affect two pages. Keep the value stored
// through oldProtect to restore it afterwards.
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect);
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
BOOL FlushInstructionCache(HANDLE process, LPCVOID address, SIZE_T size);

// Files.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD attributes, HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE handle);

// Private-profile (INI) files.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName);
// The result is unsigned although the default is signed: a default of -1 comes back as 0xFFFFFFFF
// and needs a cast before a sign test.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);

// Keyboard, mouse buttons and focus.
SHORT GetAsyncKeyState(int key);
HWND GetForegroundWindow();
// The return value is the thread's identifier; the process identifier arrives through processId,
// for comparison with GetCurrentProcessId.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
