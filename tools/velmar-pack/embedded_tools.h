#pragma once
// velmar-check and velmar-preview, compiled into velmar-pack from their own sources (check_entry.cpp,
// preview_entry.cpp), so that `build` validates and previews a pack exactly as those tools do.
int velmarCheckMain(int argc, char** argv);
int velmarPreviewMain(int argc, char** argv);
