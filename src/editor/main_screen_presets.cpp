/*
 * Builds the preset list and handles what its rows and buttons do. refreshPresetList rebuilds
 * every row from the current mode's presets and keeps the scroll position. Each cell's signals
 * carry its row number, and favourite and delete wait for the event loop. Selecting a row applies
 * that preset's settings, records one history step and rebuilds the list. Adding, importing and
 * exporting user presets go through the session's preset library, and problems show in alerts or
 * in the add sheet's message label.
 */
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"
#include "model/settings_json.h"
#include "widgets/gradient_slider.h"
#include "widgets/preset_cell.h"

void MainScreenViewController::refreshPresetList() {
    const int scrolled = presetList_->verticalScrollBar()->value();  // the list stays where the user left it
    presetList_->clear();
    const auto& shown = session_.presets().arrayCurrentModePresets();
    const bool selectionHere = session_.presets().flag_current_Preset_Mode() == session_.presets().flag_Preset_Mode_With_Selected_Index();
    for (int row = 0; row < int(shown.size()); ++row) {
        const HdrSettingObject& preset = *shown[size_t(row)];
        auto* item = new QListWidgetItem(presetList_);
        item->setSizeHint(QSize(200, PresetCell::kRowHeight));
        auto* cell = new PresetCell(preset.thumnailImage().toQImage(), preset.strPresetTitle(), preset.isFavouriteOn().boolValue(),
                                    session_.presets().isUserPreset(&preset), preset.HdrAmount().floatValue(),
                                    selectionHere && row == session_.presets().selectedPresetIndex(), presetList_);
        presetList_->setItemWidget(item, cell);
        connect(cell, &PresetCell::favouriteToggled, this, [this, row](bool on) {
            // The zero timer lets the cell's signal return before refreshPresetList clears the
            // list, which deletes the emitting cell.
            QTimer::singleShot(0, this, [this, row, on] { btnFavouriteOnPresetCellTapped(row, on); });
        });
        connect(cell, &PresetCell::deleteTapped, this,
                [this, row] { QTimer::singleShot(0, this, [this, row] { btnDeletePresetOnPresetCellTapped(row); }); });
        connect(cell, &PresetCell::amountReleased, this,
                [this, row](float amount) { sliderSigmaOnPresetCellValueChanged(row, amount); });
    }
    presetList_->verticalScrollBar()->setValue(scrolled);
}

void MainScreenViewController::updateUIForPresetMode() {
    // Mode 0 checks the HDR presets button; any other mode value checks the user presets button.
    btnHdrPresets_->setChecked(session_.presets().flag_current_Preset_Mode() == 0);
    btnUsersPresets_->setChecked(session_.presets().flag_current_Preset_Mode() != 0);
}

void MainScreenViewController::btnPresetModeTapped(int mode) {
    // Choosing the mode already shown rebuilds nothing, but the buttons are synced either way.
    if (mode != session_.presets().flag_current_Preset_Mode()) {
        session_.presets().setFlag_current_Preset_Mode(mode);
        session_.presets().addPresetObjectsToArray();
        refreshPresetList();
    }
    updateUIForPresetMode();
}

void MainScreenViewController::selectPresetRow(int row) {
    // Nothing happens while the preview is resizing before a run, while input is blocked, or with
    // no photo open.
    if (isPreviewSizeChangingBeforeCallingAlgo_ || inputBlocked() || !state_.selectedImageFile) return;
    session_.presets().setFlag_Preset_Mode_With_Selected_Index(session_.presets().flag_current_Preset_Mode());
    const auto& shown = session_.presets().arrayCurrentModePresets();
    // An out-of-range row, such as -1, clears the selection and applies the default record.
    if (row < 0 || row >= int(shown.size())) {
        session_.presets().setSelectedPresetIndex(-1);
        changeSettingAccordingToPreset(session_.defaultRecord());
    } else {
        session_.presets().setSelectedPresetIndex(row);
        changeSettingAccordingToPreset(*shown[size_t(row)]);
    }
    addActionToBeMonitored();
    refreshPresetList();
}

void MainScreenViewController::btnFavouriteOnPresetCellTapped(int row, bool on) {
    session_.presets().setFavourite(row, on);
    refreshPresetList();
}

void MainScreenViewController::btnDeletePresetOnPresetCellTapped(int row) {
    session_.presets().deletePreset(row);
    refreshPresetList();
    // After a delete, the default record's settings are applied only when the current mode still
    // shows a preset.
    userPresetsUpdatedWithSettingObject(session_.defaultRecord());
}

void MainScreenViewController::sliderSigmaOnPresetCellValueChanged(int row, float value) {
    // Only the upper bound is checked. The amount changes the current settings through the main
    // slider's path, not the row's stored preset.
    if (row >= int(session_.presets().arrayCurrentModePresets().size())) return;
    sliderHDRAmountValueChanged(value);
}

void MainScreenViewController::userPresetsUpdatedWithSettingObject(const HdrSettingObject& preset) {
    refreshPresetList();
    if (!session_.presets().arrayCurrentModePresets().empty()) changeSettingAccordingToPreset(preset);
}

void MainScreenViewController::btnAddPresetTapped() {
    // At the user preset limit the sheet does not open at all.
    if (!session_.presets().canAddUserPreset()) {
        showAlertWithTitle(PresetLibrary::kLimitExceededTitle, PresetLibrary::kLimitExceededMessage);
        return;
    }
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("windowAddPreset"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Add Preset"));
    auto* column = new QVBoxLayout(sheet);
    auto* name = new QLineEdit(sheet);
    name->setObjectName(QStringLiteral("txtAddPreset"));
    // Names are capped at 50 characters.
    name->setMaxLength(50);
    name->setPlaceholderText(QStringLiteral("Preset name"));
    auto* message = new QLabel(sheet);
    message->setObjectName(QStringLiteral("txtAlreadyPresetWithName"));
    message->setVisible(false);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    auto* add = new QPushButton(QStringLiteral("Add"), sheet);
    add->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addWidget(name);
    column->addWidget(message);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::pressed, sheet, &QDialog::reject);
    // A refused name shows its reason in red and the sheet stays open. A success shows the added
    // text in green, clears the field and accepts the sheet 300 ms later.
    connect(add, &QPushButton::pressed, this, [this, sheet, name, message] {
        const QString shown = btnAddPresetOnPresetWinTapped(name->text());
        const bool added = shown == PresetLibrary::kAdded;
        message->setStyleSheet(added ? QStringLiteral("color:rgb(0,255,0)") : QStringLiteral("color:rgb(225,42,69)"));
        message->setText(shown);
        message->setVisible(true);
        if (added) {
            name->clear();
            QTimer::singleShot(300, sheet, &QDialog::accept);
        }
    });
    sheet->open();
}

QString MainScreenViewController::btnAddPresetOnPresetWinTapped(const QString& name) {
    if (const std::optional<QString> problem = session_.presets().nameProblem(name)) return *problem;
    // The limit is checked again after the name, so a full library returns its title as the
    // message.
    if (!session_.presets().canAddUserPreset()) return PresetLibrary::kLimitExceededTitle;
    session_.presets().addUserPreset(createPresetObjectFromSettingWithTitle(name));
    // The new preset holds the settings shown: it is selected and recorded as
    // one step, with nothing to render again.
    session_.presets().setFlag_Preset_Mode_With_Selected_Index(session_.presets().flag_current_Preset_Mode());
    // The new preset's row is looked up by title after adding, and a history step is recorded only
    // with a photo open.
    session_.presets().setSelectedPresetIndex(session_.presets().rowOfTitle(name));
    if (state_.selectedImageFile) addActionToBeMonitored();
    updateUIForPresetMode();
    refreshPresetList();
    return PresetLibrary::kAdded;
}

void MainScreenViewController::importUserPresetsFromFile(const QString& path) {
    QString error;
    // A file that cannot be read as a preset list leaves the presets unchanged and shows the
    // reader's error.
    const std::optional<PresetList> incoming = readPresetListFile(path, error);
    if (!incoming) {
        showAlertWithTitle(QStringLiteral("Can't import presets"), error);
        return;
    }
    // importUserPresets returns the titles that did not fit, and the view then switches to mode 1
    // and reloads. For example, 5 incoming with 2 left out reads "3 of 5 presets were imported".
    const QStringList leftOut = session_.presets().importUserPresets(*incoming);
    session_.presets().setFlag_current_Preset_Mode(1);
    session_.presets().addPresetObjectsToArray();
    updateUIForPresetMode();
    refreshPresetList();
    if (!leftOut.isEmpty())
        showAlertWithTitle(PresetLibrary::kLimitExceededTitle,
                           QStringLiteral("%1 of %2 presets were imported; left out for want of room: %3")
                               .arg(incoming->size() - size_t(leftOut.size()))
                               .arg(incoming->size())
                               .arg(leftOut.join(QStringLiteral(", "))));
}

bool MainScreenViewController::exportUserPresetsToFile(const QString& path) {
    const Result<Done> written = writePresetListFile(path, session_.presets().arrayUserHdrPresets());
    if (!written)
        showAlertWithTitle(QStringLiteral("Can't export presets"),
                           QStringLiteral("The file could not be written: %1.").arg(written.reason()));
    // The caller gets only success or failure; the reason appears only in the alert.
    return bool(written);
}
