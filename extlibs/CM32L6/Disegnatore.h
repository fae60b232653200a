#pragma once
// The engine's designer: the defined variables and fields beside a plain-text
// editor of the project file. OK saves the text whole; Cancel leaves the file.
#include <QDialog>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QTreeWidget;

namespace cm32l6 {

struct NomeDefinito {
    QString nome;
    int32_t tipo = 0;
};

class Disegnatore : public QDialog {
public:
    Disegnatore(const QString& titolo, const QString& file, const QList<NomeDefinito>& variabili,
                const QList<NomeDefinito>& campi, QWidget* padre = nullptr);
    void accept() override;

private:
    QString m_file;
    QTreeWidget* m_nomi;
    QPlainTextEdit* m_testo;
};

} // namespace cm32l6
