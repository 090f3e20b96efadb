/*
 * Turns the bytes of a sound file into a mono 16-bit WAV image at a chosen rate. Decoding and
 * conversion are separate steps that meet in DecodedSound: interleaved float samples at a nominal
 * full scale of 1.0, with the rate, the channel count and a flag for 16-bit sources. The leading
 * bytes of the input pick the decoder, and each decoder throws on input it can't use. Conversion
 * then checks the length limit, mixes to one channel, resamples if the rates differ, and dithers
 * to 16 bits. The 16-bit flag matters at the end, since a source already in the target form skips
 * resampling and dither.
 */
#include "sound_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <samplerate.h>

#include "audio/wav.h"
#include "lithtech/asset_reading.h"
#include "stb_libraries.h"
#include "support/wav_writer.h"

#if VELMAR_PACK_FLAC
#include <FLAC/stream_decoder.h>
#endif

namespace trevik::pack {
namespace {

// Returns 32 bits so that the shifts in le32 and in the 24-bit case below work on unsigned values.
// Reading byte by byte needs no alignment.
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// ---------------------------------------------------------------------------------------------
// WAV: RIFF chunks, "fmt " then "data" (in either order), PCM or float samples.

DecodedSound decodeWav(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t tag = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    bool haveFormat = false;
    // The first chunk follows "RIFF", the size and "WAVE"; decodeSound has already checked that
    // these 12 bytes exist.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = le32(&bytes[at + 4]);
        const bool isFormat = std::memcmp(&bytes[at], "fmt ", 4) == 0;
        const bool isData = std::memcmp(&bytes[at], "data", 4) == 0;
        // The loop condition keeps at + 8 within the file, so this subtraction can't wrap.
        // Example: in a 100-byte file, a chunk at 36 with length 80 has 56 bytes left, so 24 are
        // reported missing.
        if (length > bytes.size() - at - 8) {
            const std::size_t missing = length - (bytes.size() - at - 8);
            throw std::runtime_error(std::string("The WAV file's ") + (isData ? "data" : "\"" + std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)) + "\"") +
                                     " chunk is cut short: " + std::to_string(missing) +
                                     " bytes are missing; export the file again");
        }
        const std::uint8_t* body = &bytes[at + 8];
        if (isFormat) {
            // The fields read below end at byte 15 of the body.
            if (length < 16) throw std::runtime_error("The WAV file's format chunk is too short");
            tag = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            blockAlign = le16(body + 12);
            bits = le16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID begins with the plain tag.
            if (tag == 0xFFFE && length >= 26) tag = le16(body + 24);
            haveFormat = true;
        } else if (isData) {
            // Just remembered here, because the format needed to read the samples may come in a
            // later chunk.
            data = body;
            dataSize = length;
        }
        // RIFF pads odd chunks to an even length: a length of 5 advances by 8 + 5 + 1 = 14.
        // Without the pad the next tag would be read one byte early.
        at += 8 + length + (length & 1);
    }
    if (!haveFormat) throw std::runtime_error("The WAV file has no format chunk");
    if (data == nullptr) throw std::runtime_error("The WAV file has no data chunk");
    const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = tag == 3 && (bits == 32 || bits == 64);
    if (!pcm && !floats)
        throw std::runtime_error("The WAV file holds format " + std::to_string(tag) + " at " + std::to_string(bits) +
                                 " bits; PCM 8/16/24/32-bit and float are read: export it as one of those");
    // Rules out a zero channel count before the division below, and padded sample layouts: 24-bit
    // stereo must have blocks of 2 * 3 = 6 bytes.
    if (channels == 0 || rate == 0 || rate > 768000 || blockAlign != channels * (bits / 8))
        throw std::runtime_error("The WAV file's format chunk is inconsistent (channels, rate or block size)");
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.sixteenBit = pcm && bits == 16;
    const std::size_t bytesPer = bits / 8;
    // Drops a partial frame at the end: 10 bytes of 16-bit stereo give 5 samples, 2 whole frames,
    // so 4 samples.
    const std::size_t count = dataSize / bytesPer / channels * channels;
    sound.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * bytesPer;
        float value;
        if (floats && bits == 32) {
            // memcpy, since the sample may lie at an address not aligned for a float.
            std::memcpy(&value, p, 4);
        } else if (floats) {
            double d;
            std::memcpy(&d, p, 8);
            value = static_cast<float>(d);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 0 becomes -1 and 255 becomes 127/128.
            value = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            value = static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word, so that the shift back down extends the
            // sign: FF FF FF becomes FFFFFF00, then -1.
            const std::int32_t v = static_cast<std::int32_t>(le16(p) << 8 | std::uint32_t{p[2]} << 24) >> 8;
            value = static_cast<float>(v) / 8388608.0f;
        } else {
            value = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(le32(p))) / 2147483648.0);
        }
        // The integer formats can't fail this. A NaN or infinity let through would spread over its
        // neighbours in the resampler and has no 16-bit value.
        if (!std::isfinite(value)) throw std::runtime_error("The WAV file holds a sample that is not a number");
        sound.samples[i] = value;
    }
    return sound;
}

// ---------------------------------------------------------------------------------------------
// OGG Vorbis through stb_vorbis.

DecodedSound decodeVorbis(const std::vector<std::uint8_t>& bytes) {
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (vorbis == nullptr) throw std::runtime_error("Not a readable OGG Vorbis file (stb_vorbis error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    DecodedSound sound;
    sound.rate = info.sample_rate;
    sound.channels = static_cast<std::uint32_t>(info.channels);
    std::vector<float> buffer(4096 * sound.channels);
    while (true) {
        // The last argument counts floats over all channels, but the result counts frames, hence
        // the multiplication by the channel count below.
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, info.channels, buffer.data(),
                                                                    static_cast<int>(buffer.size()));
        if (frames <= 0) break;
        sound.samples.insert(sound.samples.end(), buffer.begin(), buffer.begin() + frames * info.channels);
        // Bounds the memory at about 67 million samples, counted over all channels. Decoding ends
        // there with what it has, without an error.
        if (sound.samples.size() > (64u << 20)) break;
    }
    stb_vorbis_close(vorbis);
    if (sound.samples.empty()) throw std::runtime_error("The OGG Vorbis file holds no samples");
    return sound;
}

// ---------------------------------------------------------------------------------------------
// FLAC through libFLAC.

#if VELMAR_PACK_FLAC
struct FlacState {
    // Not owned: points at decodeFlac's argument, which outlives the decoder.
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t at = 0;
    DecodedSound sound;
    // Bit depth of the first frame, from which decodeFlac sets sixteenBit.
    std::uint32_t bits = 0;
};

// `bytes` goes both ways: the room in the buffer on entry, the number of bytes delivered on
// return. Delivering none signals the end of the stream.
FLAC__StreamDecoderReadStatus flacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    FlacState& state = *static_cast<FlacState*>(data);
    const std::size_t n = std::min(*bytes, state.bytes->size() - state.at);
    std::memcpy(buffer, state.bytes->data() + state.at, n);
    state.at += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Called for each decoded block. libFLAC hands over one array per channel; the loops interleave
// them.
FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data) {
    FlacState& state = *static_cast<FlacState*>(data);
    const std::uint32_t count = frame->header.channels;
    const std::uint32_t bits = frame->header.bits_per_sample;
    // A channel count of zero marks that no frame has come yet. The first frame sets the layout,
    // and a later one with another channel count aborts the decoding.
    if (state.sound.channels == 0) state.sound.channels = count, state.sound.rate = frame->header.sample_rate, state.bits = bits;
    if (count != state.sound.channels || bits == 0 || bits > 32) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // 16 bits give 1/32768. The 64-bit constant leaves room for the shift by 31 at 32 bits, and
    // the check above excludes a depth of 0, for which the shift count would wrap.
    const double scale = 1.0 / static_cast<double>(1ull << (bits - 1));
    for (std::uint32_t i = 0; i < frame->header.blocksize; ++i)
        for (std::uint32_t c = 0; c < count; ++c)
            state.sound.samples.push_back(static_cast<float>(channels[c][i] * scale));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to start without an error callback; decodeFlac judges by the final state
// instead.
void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

DecodedSound decodeFlac(const std::vector<std::uint8_t>& bytes) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) throw std::runtime_error("Out of memory for the FLAC decoder");
    FlacState state;
    state.bytes = &bytes;
    const bool ok = FLAC__stream_decoder_init_stream(decoder, flacRead, nullptr, nullptr, nullptr, nullptr, flacWrite,
                                                     nullptr, flacError, &state) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
                    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Must be read before the decoder is deleted; deleting ahead of the throw also frees it on
    // failure.
    const FLAC__StreamDecoderState end = FLAC__stream_decoder_get_state(decoder);
    FLAC__stream_decoder_delete(decoder);
    if (!ok || end != FLAC__STREAM_DECODER_END_OF_STREAM || state.sound.samples.empty())
        throw std::runtime_error("Not a readable FLAC file");
    state.sound.sixteenBit = state.bits == 16;
    return state.sound;
}
#else
// Same signature as the real decoder, so decodeSound needs no condition of its own.
DecodedSound decodeFlac(const std::vector<std::uint8_t>&) {
    throw std::runtime_error("This build of velmar-pack reads no FLAC: convert the file to WAV first");
}
#endif

// A small fixed-seed generator (xorshift32): the dither is the same on every run and build.
struct Dither {
    // Must not be zero: xorshift would then return zero forever.
    std::uint32_t state = 0x9E3779B9u;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Triangular noise of +-1 LSB: the difference of two uniform values in [0, 1).
    float triangular() {
        // 24 bits fit a float exactly, so the quotient stays below 1; all 32 bits could round up
        // to 1. Separate statements also fix the order of the two draws, which a single expression
        // would leave to the compiler.
        const float a = static_cast<float>(next() >> 8) / 16777216.0f;
        const float b = static_cast<float>(next() >> 8) / 16777216.0f;
        return a - b;
    }
};

}  // namespace

DecodedSound decodeSound(const std::vector<std::uint8_t>& bytes) {
    // Bytes 4 to 7 hold the RIFF size and are not compared. Other RIFF kinds fall through to the
    // error at the end.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return decodeWav(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "fLaC", 4) == 0) return decodeFlac(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeVorbis(bytes);
    throw std::runtime_error("Not a WAV, FLAC or OGG Vorbis file");
}

SoundResult convertSound(const DecodedSound& sound, std::uint32_t rate) {
    // max avoids a division by zero for a sound without channels.
    const std::size_t frames = sound.samples.size() / std::max(1u, sound.channels);
    if (frames == 0) throw std::runtime_error("The sound holds no samples");
    SoundResult result;
    result.seconds = static_cast<double>(frames) / sound.rate;
    // The limit first, from the length, before any work.
    const double outFrames = std::ceil(static_cast<double>(frames) * rate / sound.rate);
    // A 44-byte header, then 2 bytes per mono sample. With the 1 MiB named in the message that is
    // 524266 frames, or about 23.77 s at 22050 Hz. The message cuts the seconds to two decimals
    // rather than rounding, so the length it suggests is never above the limit.
    const double maxFrames = (mediumAssetLimit - 44) / 2.0;
    if (outFrames > maxFrames)
        throw std::runtime_error("The sound lasts " + std::to_string(result.seconds).substr(0, std::to_string(result.seconds).find('.') + 3) +
                                 " s; at " + std::to_string(rate) + " Hz that is over the 1 MiB a sound file may hold: shorten it to " +
                                 std::to_string(maxFrames / rate).substr(0, std::to_string(maxFrames / rate).find('.') + 3) +
                                 " s or less, or use a lower --rate");
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (std::uint32_t c = 0; c < sound.channels; ++c) sum += sound.samples[i * sound.channels + c];
        // The mean, not the sum, so that two full-scale channels can't exceed full scale: 1.0 and
        // 0.5 give 0.75.
        mono[i] = sum / static_cast<float>(sound.channels);
    }
    std::vector<std::int16_t> pcm;
    if (sound.rate == rate && sound.channels == 1 && sound.sixteenBit) {
        // Already what the plug-in reads: kept exactly, without noise.
        pcm.reserve(frames);
        // Exact, because decoding divided by the same power of two: 12345 / 32768 fits a float and
        // comes back as 12345.
        for (const float v : mono) pcm.push_back(static_cast<std::int16_t>(std::lround(v * 32768.0f)));
    } else {
        std::vector<float> resampled = mono;
        if (sound.rate != rate) {
            // Spare room beyond the computed length, since the resampler decides the final count.
            // 1001 frames from 44100 to 22050 Hz give 501 + 64 = 565 places.
            resampled.assign(static_cast<std::size_t>(outFrames) + 64, 0.0f);
            SRC_DATA data{};
            data.data_in = mono.data();
            data.input_frames = static_cast<long>(frames);
            data.data_out = resampled.data();
            data.output_frames = static_cast<long>(resampled.size());
            // Output rate over input rate: 0.5 for 44100 to 22050 Hz.
            data.src_ratio = static_cast<double>(rate) / sound.rate;
            const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
            if (error != 0) throw std::runtime_error(std::string("Resampling failed: ") + src_strerror(error));
            // Cuts off the unused places, which would otherwise become trailing dither noise.
            resampled.resize(static_cast<std::size_t>(data.output_frames_gen));
        }
        Dither dither;
        pcm.reserve(resampled.size());
        for (const float v : resampled) {
            // Scaled first, so that the noise is measured in 16-bit steps, and added before the
            // rounding it is meant to decorrelate.
            const float scaled = v * 32768.0f + dither.triangular();
            const float rounded = std::floor(scaled + 0.5f);
            // Counted before the clamp hides it. Resampling can overshoot full scale, and even an
            // exact 1.0 with zero noise gives 32768, one too many.
            if (rounded > 32767.0f || rounded < -32768.0f) ++result.clipped;
            pcm.push_back(static_cast<std::int16_t>(std::clamp(rounded, -32768.0f, 32767.0f)));
        }
    }
    // Resampling a handful of frames to a much lower rate may yield none.
    if (pcm.empty()) throw std::runtime_error("The sound is too short to hold one sample at " + std::to_string(rate) + " Hz");
    test::WavDescription description;
    description.sampleRate = rate;
    description.samples = std::move(pcm);
    result.wav = test::wavImage(description);
    return result;
}

}  // namespace trevik::pack
