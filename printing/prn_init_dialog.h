// The print dialog of printer text: the printer (made current at once), the
// printer type and which of its commands start the job, stored in and read
// from ".fpi" settings files, and the number of copies.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;

// The printer types and commands the dialog edits; the export that owns
// them lives above the windows and is reached through this.
class PrnInitChoices {
public:
    virtual ~PrnInitChoices() = default;
    virtual QStringList TypeNames() const = 0;
    virtual int SelectedType() const = 0;
    virtual void SelectType(int type) = 0;
    virtual QStringList CommandNames(int type) const = 0;
    virtual bool CommandEnabled(int type, int command) const = 0;
    virtual void SetCommandEnabled(int type, int command, bool enabled) = 0;
    // Raise Exception when the file cannot be read or written or is no settings file.
    virtual void LoadSettings(const QString& fileName) = 0;
    virtual void SaveSettings(const QString& fileName) const = 0;
};

class TfrxPrnInit : public QDialog {
    Q_OBJECT
public:
    explicit TfrxPrnInit(PrnInitChoices& choices, QWidget* parent = nullptr);

    int Copies() const;

    QComboBox* CB1() const { return printers_; }
    QPushButton* PropButton() const { return propButton_; }
    QSpinBox* E1() const { return copies_; }
    QComboBox* ComboBox1() const { return types_; }
    QListWidget* CheckListBox1() const { return commands_; }
    QPushButton* Button1() const { return load_; }
    QPushButton* Button2() const { return save_; }

    // Type and command choices stay either way; the printer chosen stays only on OK.
    void reject() override;

private:
    void ShowCommands();
    void Load();
    void Save();

    PrnInitChoices& choices_;
    int openingIndex_;
    QComboBox* printers_;
    QPushButton* propButton_;
    QSpinBox* copies_;
    QComboBox* types_;
    QListWidget* commands_;
    QPushButton* load_;
    QPushButton* save_;
};
