#pragma once

// Pieces of the demonstration data that tests look at on their own.

#include <QByteArray>
#include <QString>

class QRandomGenerator;

namespace datafolder::detail {

// A passport-style portrait, about 50 kB of JPEG, different for every seed.
// Shapes and gradients only: no fonts, so no window system is needed.
QByteArray demoPhoto(quint32 seed);

// An 11-digit identity number whose two check digits are right.
QString demoTcNo(QRandomGenerator &rng);
// "TR" and 24 digits, with correct check digits.
QString demoIban(QRandomGenerator &rng);

} // namespace datafolder::detail
