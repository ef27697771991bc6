/*
 * Presents the file chooser through a replaceable presenter and filters its answer down to the
 * paths the options allow. beginFileChooser wraps the caller's completion so that only paths
 * passing canChoose, and only on an OK response, reach it. That wrapper goes through dimForSheet
 * to the current presenter together with the view's window. The default presenter opens a
 * window-modal FileChooserDialog and reports its selection when it finishes.
 */
#include "Screens/Common/FileChooser.h"

#include "Screens/Common/DimmedSheet.h"
#include "Screens/Common/FileChooserDialog.h"
#include "Screens/Common/Seam.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;

void presentAsFileDialog(QWidget& window, const FileChooserOptions& options, FileChooserCompletion answer)
{
    auto* dialog = new FileChooserDialog(window, options);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        std::vector<std::string> paths;
        if (result == QDialog::Accepted)
            for (const QString& path : dialog->selectedFiles())
                paths.push_back(path.toStdString());
        // Paths are gathered only on Accepted; any other result answers Cancel with an empty list.
        answer(result == QDialog::Accepted ? fileChooserOK : fileChooserCancel, paths);
    });
    dialog->open();
}

Seam<FileChooserPresenter>& presenter()
{
    static Seam<FileChooserPresenter> seam(presentAsFileDialog);
    return seam;
}

} // namespace

bool isFilePackage(const std::string& path)
{
    std::error_code error;
    const fs::path folder = fs::path(path).lexically_normal();
    // A trailing separator, as in "/Apps/Foo.app/", leaves an empty filename after normalizing, so
    // the parent's name "Foo.app" is used instead.
    const fs::path name = folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    return name.extension() == ".app" && fs::is_directory(folder, error);
}

bool canChoose(const std::string& path, const FileChooserOptions& options)
{
    std::error_code error;
    // A path that is missing or cannot be checked is not a directory here, so it is treated as a
    // file.
    if (!fs::is_directory(path, error))
        return options.canChooseFiles;
    if (!options.treatsFilePackagesAsDirectories && isFilePackage(path))
        return options.canChooseFiles;
    return options.canChooseDirectories;
}

void setFileChooserPresenter(FileChooserPresenter replacement)
{
    presenter().replace(std::move(replacement));
}

void beginFileChooser(QWidget& view, const FileChooserOptions& options, FileChooserCompletion completion)
{
    FileChooserCompletion onlyChosenOnOK = [options, completion = std::move(completion)](
                                               int response, const std::vector<std::string>& paths) {
        std::vector<std::string> chosen;
        if (response == fileChooserOK)
            std::copy_if(paths.begin(), paths.end(), std::back_inserter(chosen),
                         [&](const std::string& path) { return canChoose(path, options); });
        completion(response, chosen);
    };
    presenter().current()(*view.window(), options, dimForSheet(view, std::move(onlyChosenOnOK)));
}
