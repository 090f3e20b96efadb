# Sourced by the scripts that run win32 programs under 32-bit wine: a private prefix inside the
# win32 build tree (wine keeps its server socket under TMPDIR, so every wine and wineserver call of
# a run must see the same environment), wine's one working waveOut device on a null ALSA output
# (machines here have no sound card), and the prefix created on first use.
#
# usage: . scripts/wine-env.sh WIN32_BUILD_DIR   (sets wine_home)
wine_home="$(cd "$1" && pwd)/wine-home"
mkdir -p "$wine_home/tmp" "$wine_home/cache"
export WINEPREFIX="$wine_home/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME="$wine_home" TMPDIR="$wine_home/tmp" XDG_CACHE_HOME="$wine_home/cache"
printf 'pcm.!default { type null }\n' > "$wine_home/asound.conf"
export ALSA_CONFIG_PATH="$wine_home/asound.conf"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "$(basename "$0"): creating the wine prefix"
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
fi
