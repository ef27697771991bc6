/*
 * Specializes the Qt file dialog to follow FileChooserOptions. The constructor sets the file mode,
 * the start folder, the hidden-file filter and the button text. Unless packages count as folders,
 * it also installs an icon provider that shows .app bundles as files and turns entering a bundle
 * into choosing it. accept and chooseEnteredPackage both pass selections through canChoose, and a
 * folder that cannot be chosen is entered instead of closing the dialog.
 */
#include "Screens/Common/FileChooserDialog.h"

#include "Foundation/UserPaths.h"
#include "Screens/Common/FocusReturn.h"
#include "Screens/Common/ScreenStyle.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileIconProvider>
#include <QLineEdit>

#include <algorithm>

namespace {

// Shows an application bundle as the one item it is.
class PackageIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        return isPackage(info) ? QFileIconProvider::icon(QFileIconProvider::File) : QFileIconProvider::icon(info);
    }

    QString type(const QFileInfo& info) const override
    {
        return isPackage(info) ? QStringLiteral("Application") : QFileIconProvider::type(info);
    }

private:
    static bool isPackage(const QFileInfo& info) { return isFilePackage(info.filePath().toStdString()); }
};

QFileDialog::FileMode fileModeFor(const FileChooserOptions& options)
{
    // Choosing only folders uses Directory mode; every other combination uses a file mode, single
    // or multiple as allowed.
    if (options.canChooseDirectories && !options.canChooseFiles)
        return QFileDialog::Directory;
    return options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
}

} // namespace

FileChooserDialog::FileChooserDialog(QWidget& window, const FileChooserOptions& options)
    : QFileDialog(&window, QString::fromStdString(options.message)), options_(options)
{
    setAttribute(Qt::WA_DeleteOnClose);
    returnFocusWhenClosed(*this);
    // Qt's own dialog is required for the palette, the icon provider and the fileNameEdit child
    // used here to take effect.
    setOption(QFileDialog::DontUseNativeDialog);
    setPalette(screenstyle::screenPalette());
    setDirectory(QString::fromStdString(userPath(""))); // the user's home
    setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    setFileMode(fileModeFor(options));
    const QDir::Filters filters = filter();
    setFilter(options.showsHiddenFiles ? filters | QDir::Hidden : filters & ~QDir::Hidden);
    if (!options.treatsFilePackagesAsDirectories) {
        // The provider is kept in icons_ because the dialog does not take ownership of it.
        icons_ = std::make_unique<PackageIconProvider>();
        setIconProvider(icons_.get());
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) { chooseEnteredPackage(path); });
    }
}

FileChooserDialog::~FileChooserDialog() = default;

void FileChooserDialog::accept()
{
    const QStringList selected = selectedFiles();
    const auto choosable = [this](const QString& path) {
        return QFileInfo::exists(path) && canChoose(path.toStdString(), options_);
    };
    // A single folder that cannot be chosen is opened rather than chosen; with files-only options,
    // for example, selecting /tmp enters it.
    if (selected.size() == 1 && QFileInfo(selected.front()).isDir() && !choosable(selected.front())) {
        enterFolder(selected.front());
        return;
    }
    // Otherwise the dialog closes only when every selected path exists and may be chosen.
    if (!selected.isEmpty() && std::all_of(selected.begin(), selected.end(), choosable))
        QDialog::accept();
}

// The typed name's completion list closes first: left open past the dialog, it
// would swallow the activation of the window the dialog came from.
void FileChooserDialog::done(int result)
{
    if (auto* typed = findChild<QLineEdit*>("fileNameEdit"); typed && typed->completer())
        typed->completer()->popup()->hide();
    QFileDialog::done(result);
}

// A bundle is not a folder to look into: entering one chooses it.
void FileChooserDialog::chooseEnteredPackage(const QString& path)
{
    if (!isFilePackage(path.toStdString()))
        return;
    // The bundle becomes the selection, so accept checks it and returns it like a chosen file.
    selectFile(path);
    accept();
}

void FileChooserDialog::enterFolder(const QString& path)
{
    setDirectory(path);
    // The typed name is cleared so it is not read as a file inside the folder just entered.
    if (auto* typed = findChild<QLineEdit*>("fileNameEdit"))
        typed->clear();
}
