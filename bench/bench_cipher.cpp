// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the list file's cipher against the floor its format sets: the text cipher has to
// write and read Base64, so a plain Base64 encode and decode of the same bytes is the best it
// could do. All figures are in bytes of plain text per second.
#include "Base64.h"
#include "BenchSupport.h"
#include "ListFileCipher.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <random>
#include <string_view>

namespace {

QByteArray plainText(std::int64_t size)
{
    std::mt19937 engine(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(byte(engine));
    return text;
}

std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void encryptText(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFileCipher::encryptText(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void decryptText(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    const QByteArray cipher = ListFileCipher::encryptText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFileCipher::decryptText(cipher));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The floor: our Base64 alone, into uninitialised storage just as the cipher writes.
void base64EncodeOnly(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    for (auto _ : state) {
        QByteArray out(static_cast<qsizetype>(base64EncodedLength(text.size())), Qt::Uninitialized);
        base64EncodeTo(reinterpret_cast<const std::uint8_t*>(text.constData()), text.size(), out.data());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void base64DecodeOnly(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    const std::string encoded = base64Encode(view(text));
    for (auto _ : state) {
        QByteArray out(static_cast<qsizetype>(base64DecodedLength(encoded)), Qt::Uninitialized);
        base64DecodeTo(encoded, reinterpret_cast<std::uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Qt's own Base64, for reference.
void qtBase64Encode(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toBase64());
    state.SetBytesProcessed(state.iterations() * text.size());
}

void qtBase64Decode(benchmark::State& state)
{
    const QByteArray text = plainText(state.range(0));
    const QByteArray encoded = text.toBase64();
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray::fromBase64(encoded));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(encryptText)->Apply(sizes);
BENCHMARK(base64EncodeOnly)->Apply(sizes);
BENCHMARK(qtBase64Encode)->Apply(sizes);
BENCHMARK(decryptText)->Apply(sizes);
BENCHMARK(base64DecodeOnly)->Apply(sizes);
BENCHMARK(qtBase64Decode)->Apply(sizes);
