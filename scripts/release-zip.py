#!/usr/bin/env python3
"""Packs a folder into a zip that is the same bytes whenever the files are: entries in sorted order,
every entry dated SOURCE_DATE_EPOCH (the commit's time; 1980-01-01, the earliest a zip holds, when it
is unset), fixed permissions, no owner, no extra fields. Python's own zipfile writes the zip, so that
nothing of the machine (umask, time zone, a zip tool's version) gets into it.

usage: release-zip.py OUT.zip FOLDER
"""
import os
import sys
import time
import zipfile


def entry(name, epoch, is_dir):
    # A zip stores local time without a zone: UTC is the one every machine agrees on.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = 3  # Unix, so that the permissions below are read
    if is_dir:
        info.external_attr = (0o40755 << 16) | 0x10  # directory, also in MS-DOS terms
    else:
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: release-zip.py OUT.zip FOLDER\n")
        return 2
    out, folder = argv[1], argv[2]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    names = []
    for parent, dirs, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        prefix = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        names += [prefix + d + "/" for d in dirs]
        names += [prefix + f for f in files]
    with zipfile.ZipFile(out, "w") as archive:
        for name in sorted(names):
            info = entry(name, epoch, name.endswith("/"))
            if name.endswith("/"):
                archive.writestr(info, b"")
            else:
                with open(os.path.join(folder, name), "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
