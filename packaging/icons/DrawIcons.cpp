// drawicons OUTDIR: the programs' icons as OUTDIR/SIZExSIZE/apps/NAME.png,
// the layout of an icon theme's folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/Arguments.h"
#include "packaging/icons/AppIcons.h"

// The first call that returns a status, such as a help request or bad arguments, ends the run with
// that status before any icon is drawn.
int main(int argc, char** argv) {
    CLI::App app("draw the programs' icons into an icon theme's folders", "drawicons");
    vn::SetUpArguments(app);
    std::string out;
    app.add_option("OUTDIR", out, "the theme's folder, such as share/icons/hicolor")->required();
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    for (const vn::AppIcon& icon : vn::AppIcons()) {
        for (const int size : vn::kIconSizes) {
            const std::string n = std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(out) / (n + "x" + n) / "apps";
            std::error_code ec;
            // The error code is dropped on purpose: a folder that could not be made shows up as
            // the failed write just below, which names the file's full path.
            std::filesystem::create_directories(folder, ec);
            const std::string path = (folder / (std::string(icon.name) + ".png")).string();
            // Each program is drawn at every size in kIconSizes. The first file that cannot be
            // written stops the run with status 1, and icons already written stay on disk.
            if (!vn::WritePngFile(path, vn::DrawAppIcon(icon, size))) {
                std::fprintf(stderr, "drawicons: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
