#pragma once
// A chart in a window of its own, with "Stampa...", "Salva come PNG...",
// "Salva come PDF..." and "Chiudi"; Esc closes it. A window asked for where
// another chart window already stands opens a step below and to the right,
// so that no chart hides another one exactly.
#include <QPoint>
#include <QWidget>
#include <functional>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
QT_END_NAMESPACE

namespace crpe {

class FinestraGrafico : public QWidget {
public:
    // Takes the chart over; the window frees itself when closed.
    FinestraGrafico(QChart* grafico, const QString& titolo, QWidget* padre = nullptr);

    QChartView* vista() const { return m_vista; }
    // Places the window at the asked point, or the first free step after it.
    void colloca(QPoint richiesta);
    static constexpr int Passo = 30;

    bool stampa();                        // through the print dialog; false when cancelled
    bool salvaPng(const QString& file);
    bool salvaPdf(const QString& file);   // one landscape A4 page
    bool salvaPngConNome();               // asks the file
    bool salvaPdfConNome();

    // The print dialog and the file chooser (tests answer them).
    std::function<bool(QPrinter&)> ScegliStampante;
    std::function<QString(const QString& Titolo, const QString& Filtro)> ScegliFile;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void disegnaSu(QPainter& p, const QPagedPaintDevice& pagina);
    // The file the person chose, with the extension added; empty when none.
    QString chiediFile(const QString& Titolo, const QString& Filtro, const QString& Estensione);
    QChartView* m_vista = nullptr;
};

} // namespace crpe
