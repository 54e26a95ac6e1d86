#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrl>

class BorderedBox;
class CategoryChips;
class DropdownSelect;
class FileDropArea;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TextLabel;

// Imports articles in one batch ("批量导入文章", 630 by 570), from one of two sources chosen on the
// left, each keeping what was entered while the other is shown:
// - txt files or folders dropped from the desktop, sent as their local paths (nothing filtered),
//   with the categories chosen for them;
// - one Excel (.xlsx) or CSV file, uploaded as a file part, whose columns are marked as article
//   fields (each header starts with the field whose text contains it; a field is held by one
//   column at most; title and content are required). "下载EXCEL范本" has the back-end save the
//   template.
// The back-end reads the files and creates the articles; the dialog closes with true after an
// import, with nothing otherwise. The txt import runs without an overlay: its "开始导入" takes no
// press until the reply, and closing the dialog meanwhile closes it with true, as the articles
// may be on their way.
class ArticleImportDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleImportDialog)

public:
    explicit ArticleImportDialog(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    const QStringList &txtPaths() const { return m_txtPaths; }
    const QList<int> &marks() const { return m_marks; }
    FileDropArea *txtDropArea() const { return m_txtDrop; }
    FileDropArea *excelDropArea() const { return m_excelDrop; }
    CategoryChips *categories() const { return m_chips; }
    // The dropdown of a column's mark, or none.
    DropdownSelect *markSelect(int column) const { return m_markSelects.value(column); }
    bool isImportingTxt() const { return m_importingTxt; }

protected:
    QJsonValue resultWithoutSave() const override;

private:
    void choose(const QString &source);
    void dropTxt(const QList<QUrl> &urls);
    QCoro::Task<> importTxt();
    QCoro::Task<> dropExcel(QList<QUrl> urls);
    QCoro::Task<> importExcel();
    QCoro::Task<> saveTemplate();
    void mark(int column, const QString &value);
    BorderedBox *makeSourceCard(const QString &type, const QString &name);
    QWidget *makeTxtSteps();
    QWidget *makeExcelSteps();
    void redrawSheet();
    void redraw();

    QString m_source = QStringLiteral("txt");
    QStringList m_txtPaths;
    QJsonObject m_categories{{QStringLiteral("cate_keys"), QJsonArray()}, {QStringLiteral("cate_list"), QJsonArray()}};
    QString m_storedFile;
    QJsonObject m_sheet;
    QList<int> m_marks;
    bool m_importingTxt = false;
    QVBoxLayout *m_sourceColumn = nullptr;
    QList<BorderedBox *> m_sourceCards;
    QStackedWidget *m_txtSteps = nullptr;
    QStackedWidget *m_excelSteps = nullptr;
    QStackedWidget *m_sides = nullptr;
    FileDropArea *m_txtDrop = nullptr;
    FileDropArea *m_excelDrop = nullptr;
    TextLabel *m_txtCount = nullptr;
    CategoryChips *m_chips = nullptr;
    QPushButton *m_importTxtButton = nullptr;
    TextLabel *m_columnCount = nullptr;
    QVBoxLayout *m_columnList = nullptr;
    QList<DropdownSelect *> m_markSelects;
};
