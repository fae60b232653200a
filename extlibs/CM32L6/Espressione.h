#pragma once
// The expressions of a list project: text constants in double or single
// quotes, numbers, names of defined fields and variables, the functions
// Page(), Str$(number, width, decimals) and Fstr$(number, mask, flags), the
// operator + (joins texts, adds numbers) and the comparisons = and <>.
#include <QString>
#include <cstdint>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace cm32l6 {

struct Valore {
    enum class Tipo { Testo, Numero, Data, Booleano };
    Tipo tipo = Tipo::Testo;
    QString testo;       // as shown
    double numero = 0;   // numbers and dates (day number)
    QString decimale;    // a number's digits as it was given ("2.6750"), empty when it came as a double

    static Valore diTesto(const QString& t) { return Valore{Tipo::Testo, t, 0, {}}; }
    static Valore diNumero(double n);
    // A defined field or variable: its value text and its type code.
    static Valore definito(const QString& valore, int32_t tipo);
    bool vero() const;
};

class Espressione {
public:
    // The whole text must be one expression; false and a reason otherwise.
    bool analizza(const QString& testo, QString* errore = nullptr);
    bool vuota() const { return !m_radice; }
    QStringList nomi() const;   // the names it reads

    // page: the current page number; cerca: the value of a name, none when undefined
    // (an undefined name reads as an empty text).
    Valore valuta(int pagina, const std::function<std::optional<Valore>(const QString&)>& cerca) const;

    struct Nodo;

private:
    std::shared_ptr<const Nodo> m_radice;
};

} // namespace cm32l6
