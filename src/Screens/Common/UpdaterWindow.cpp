/*
 * Runs the updater's dialogs in one fixed-size window whose content changes with each step of a
 * check the user asked for. Each show method builds a Step and hands it to present. A Step holds
 * the texts, whether the progress bar shows, and each button's title and callback. present fills
 * the labels, hides any empty label and hides the primary button when its title is empty, stores
 * the callbacks, and brings the window forward only for a new headline. Button clicks, Escape and
 * closing all go through answer. answer drops both stored callbacks, runs the chosen one, and
 * hides the window unless that callback presented another step.
 */
#include "Screens/Common/UpdaterWindow.h"

#include "Controls/FlatButton.h"
#include "Foundation/ByteCountFormat.h"
#include "Foundation/TextTable.h"
#include "Platform/Sparkle/SUUpdater.h"
#include "Screens/Common/DialogHeader.h"
#include "Screens/Common/FocusReturn.h"
#include "Screens/Common/ScreenStyle.h"
#include "Screens/Common/TextFormat.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

constexpr int windowWidth = 460;
constexpr int margin = 24;
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 36;
// The longest version text shown; a feed's longer one is cut.
constexpr qsizetype shownVersionLength = 40;

QString versionText(const platform::SUAppcastItem& item)
{
    const QString version = QString::fromStdString(item.displayVersionString);
    // A version of 45 characters keeps its first 40 plus one ellipsis character, 41 in all; one of
    // 40 or fewer passes unchanged.
    return version.size() > shownVersionLength ? version.left(shownVersionLength) + QChar(0x2026) : version;
}

QLabel* makeTextLabel(QWidget* parent, const char* name, int pointSize, const QColor& colour, QFont::Weight weight)
{
    QLabel* label = screenstyle::makeLabel(parent, name, pointSize, colour, weight, screenstyle::LabelWrap::words);
    label->setTextFormat(Qt::PlainText); // the feed's and the updater's texts are shown as they are
    // Every label is 460 − 2 × 24 = 412 wide, so words wrap at one width and the fixed-size window
    // grows only in height.
    label->setFixedWidth(windowWidth - 2 * margin);
    return label;
}

} // namespace

UpdaterWindow::UpdaterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("updaterWindow");
    setWindowTitle(screenText("IDS_BGX_300"));
    returnFocusWhenClosed(*this);
    screenstyle::fillBackground(*this, screenstyle::screenColor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDialogHeader(this, screenText("IDS_BGX_300")));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(margin, 20, margin, margin);
    body->setSpacing(10);
    lblHeadline = makeTextLabel(this, "lblHeadline", 16, screenstyle::inkColor, QFont::Bold);
    lblDetail = makeTextLabel(this, "lblDetail", 12, screenstyle::captionColor, QFont::Normal);
    lblNote = makeTextLabel(this, "lblNote", 11, screenstyle::systemGrayColor, QFont::Normal);
    progressBar = screenstyle::makeProgressBar(this, "progressBar");
    progressBar->setFixedWidth(windowWidth - 2 * margin);
    for (QWidget* part : std::initializer_list<QWidget*>{lblHeadline, lblDetail, lblNote, progressBar})
        body->addWidget(part);
    body->addSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    btnSecondary = new FlatButton(this);
    screenstyle::styleOutlinedButton(*btnSecondary, "btnSecondary", buttonWidth, buttonHeight);
    btnPrimary = new FlatButton(this);
    screenstyle::styleFilledButton(*btnPrimary, "btnPrimary", buttonWidth, buttonHeight);
    // The lambdas read secondary_ and primary_ when clicked, not when connected, so each click
    // answers with whatever the latest present stored.
    connect(btnSecondary, &FlatButton::clicked, this, [this] { answer(secondary_); });
    connect(btnPrimary, &FlatButton::clicked, this, [this] { answer(primary_); });
    buttons->addStretch(1);
    buttons->addWidget(btnSecondary);
    buttons->addWidget(btnPrimary);
    body->addLayout(buttons);
    layout->addLayout(body);
    // With a fixed size constraint, the dialog always takes its layout's size hint, which is what
    // lets present resize it to new texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void UpdaterWindow::showCheckingForUpdates(std::function<void()> cancel)
{
    // The fields are, in order: headline, detail, note, progress, secondary title and callback,
    // primary title and callback. The empty primary title hides the primary button, leaving a
    // single cancel button.
    present({screenText("IDS_BGX_301"), {}, {}, true, screenText("IDS_BGX_307"), std::move(cancel), {}, {}});
    // A 0..0 range puts the bar in its busy state; it is set after present, which only shows or
    // hides the bar.
    progressBar->setRange(0, 0); // busy until the feed is read
}

void UpdaterWindow::showUpToDate()
{
    present({screenText("IDS_BGX_302"), screenText("IDS_BGX_240"), {}, false, screenText("IDS_BGX_170"), {}, {}, {}});
}

void UpdaterWindow::showUpdateFound(const platform::SUAppcastItem& item, std::function<void(bool install)> reply)
{
    // Both button callbacks share one reply through the pointer, one passing false and the other
    // true; answer clears both slots before running either, so the reply is reached through at
    // most one click per step.
    const auto shared = std::make_shared<std::function<void(bool)>>(std::move(reply));
    const QString detail =
        QString::fromStdString(formatText(localizedText("IDS_BGX_304"), {versionText(item).toStdString()}));
    present({screenText("IDS_BGX_303"), detail, {}, false, screenText("IDS_BGX_42"), [shared] { (*shared)(false); },
             screenText("IDS_BGX_305"), [shared] { (*shared)(true); }});
}

void UpdaterWindow::showDownloading(std::uint64_t received, std::uint64_t expected, std::function<void()> cancel)
{
    // An expected size of 0 means the total is unknown, so only the received count is shown;
    // otherwise both counts go into the template.
    const QString detail = QString::fromStdString(
        expected == 0 ? formatByteCountDecimal(static_cast<double>(received))
                      : formatText(localizedText("IDS_BGX_309"), {formatByteCountDecimal(static_cast<double>(received)),
                                                                   formatByteCountDecimal(static_cast<double>(expected))}));
    present({screenText("IDS_BGX_306"), detail, {}, true, screenText("IDS_BGX_307"), std::move(cancel), {}, {}});
    if (expected == 0) {
        progressBar->setRange(0, 0);
        return;
    }
    // The bar counts in thousandths and takes a percentage capped at 100: 250 of 1000 bytes gives
    // 25.0, and 600 of 500 still gives 100.
    progressBar->setRange(0, 1000);
    screenstyle::setPercentage(*progressBar, 100.0 * std::min<double>(1.0, static_cast<double>(received) / expected));
}

void UpdaterWindow::showReadyToInstallOnQuit(const platform::SUAppcastItem& item)
{
    present({screenText("IDS_BGX_308"), screenText("IDS_BGX_241"), screenText("IDS_BGX_247") + ' ' + versionText(item),
             false, screenText("IDS_BGX_170"), {}, {}, {}});
}

void UpdaterWindow::showUpdaterError(const platform::SUError& error)
{
    // A needed administrator takes precedence over a refused release for the detail, while the
    // headline depends only on releaseRefused; an error with both flags gets the refused headline
    // with the administrator detail.
    const char* detail = error.administratorNeeded ? "IDS_BGX_249" : error.releaseRefused ? "IDS_BGX_248" : "IDS_BGX_242";
    present({screenText(error.releaseRefused ? "IDS_BGX_311" : "IDS_BGX_310"), screenText(detail),
             QString::fromStdString(error.message), false, screenText("IDS_BGX_170"), {}, {}, {}});
}

void UpdaterWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
}

void UpdaterWindow::reject()
{
    // Escape and closing run the secondary callback, cancel or later. On one-button steps that
    // slot is empty, so the window only hides.
    answer(secondary_);
}

// A new step comes to the front; the same step again (the download's progress) only
// updates its texts, leaving the keyboard where the user is. The buttons carry the
// step's heading, so that a reader on the one with the keyboard hears the new step.
void UpdaterWindow::present(Step step)
{
    // This counts every call, including a repeat of the same step, so answer can tell whether its
    // callback presented anything.
    ++presented_;
    // Download progress repeats the same headline and so is not a new step; a hidden window always
    // counts as one.
    const bool newStep = !isVisible() || lblHeadline->text() != step.headline;
    if (newStep)
        for (FlatButton* button : {btnSecondary, btnPrimary})
            button->setAccessibleDescription(step.headline);
    lblHeadline->setText(step.headline);
    lblDetail->setText(step.detail);
    lblDetail->setVisible(!step.detail.isEmpty());
    lblNote->setText(step.note);
    lblNote->setVisible(!step.note.isEmpty());
    progressBar->setVisible(step.progress);
    btnSecondary->setText(step.secondaryTitle);
    btnPrimary->setText(step.primaryTitle);
    btnPrimary->setVisible(!step.primaryTitle.isEmpty());
    // The previous step's callbacks are destroyed here, replaced by this step's.
    secondary_ = std::move(step.secondary);
    primary_ = std::move(step.primary);
    // The layout is recomputed now so the fixed-size window fits the new texts before it is
    // raised.
    layout()->activate(); // the window fits the new texts
    if (newStep)
        bringToFront();
}

// The window stays shown when the answer shows the next step in it, so that the
// keyboard stays there; otherwise it closes.
void UpdaterWindow::answer(std::function<void()>& chosen)
{
    // chosen refers to primary_ or secondary_, so the callback is moved out first. It then
    // survives the clearing below and any present it calls, which overwrite those members.
    auto taken = std::exchange(chosen, {});
    primary_ = {};
    secondary_ = {};
    const std::uint64_t presentedBefore = presented_;
    if (taken)
        taken();
    // If the callback called a show method, presented_ has grown and the window stays for the new
    // step; otherwise it hides with both slots empty.
    if (presented_ == presentedBefore)
        hide();
}

void installUpdaterWindows()
{
    // The window ends on the event loop's next turn, and is left alone by an updater
    // that ends as the process exits (its windows are gone with the application object).
    platform::SUUpdater::setUserDriverFactory([] {
        // The deleter never deletes directly: it casts back to the UpdaterWindow it was made from
        // and schedules deleteLater, or does nothing once no application object exists. Each
        // factory call makes a new parentless window.
        return std::shared_ptr<platform::SUUserDriver>(new UpdaterWindow, [](platform::SUUserDriver* driver) {
            if (QCoreApplication::instance())
                static_cast<UpdaterWindow*>(driver)->deleteLater();
        });
    });
}
