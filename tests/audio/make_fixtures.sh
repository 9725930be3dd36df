#!/usr/bin/env bash
# Encodes the sound tests' fixtures into the directory given: stereo sine tones at half full
# scale, one frequency per format so that a test can tell which stream it hears.
set -euo pipefail
out=${1:?usage: make_fixtures.sh DIRECTORY}
command -v ffmpeg >/dev/null || { echo "make_fixtures.sh: ffmpeg is not installed" >&2; exit 1; }
mkdir -p "$out/hls"

tone() {  # tone FREQUENCY SECONDS RATE CHANNELS, as an ffmpeg input
  local wave="0.5*sin(2*PI*$1*t)"
  local channels=$wave
  [[ $4 == 2 ]] && channels="$wave|$wave"
  echo "aevalsrc=$channels:s=$3:d=$2"
}

encode() {  # encode OUTPUT FREQUENCY SECONDS RATE CHANNELS ENCODER-OPTIONS...
  local target=$1 frequency=$2 seconds=$3 rate=$4 channels=$5
  shift 5
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$(tone "$frequency" "$seconds" "$rate" "$channels")" \
    "$@" "$target" || { echo "make_fixtures.sh: cannot encode $target" >&2; exit 1; }
}

encode "$out/tone_440.mp3" 440 20 44100 2 -c:a libmp3lame -b:a 128k
encode "$out/tone_1000.mp3" 1000 20 44100 2 -c:a libmp3lame -b:a 128k
encode "$out/tone_523.aac" 523 20 44100 2 -c:a aac -b:a 128k -f adts
# HE-AAC: no encoder for it here, so an AAC-LC core at half the rate gets SBR data added.
encode "$out/he_core_494.aac" 494 20 22050 1 -c:a aac -b:a 64k -f adts
python3 "$(dirname "$0")/add_sbr.py" "$out/he_core_494.aac" "$out/tone_494_he.aac"
ffprobe -hide_banner "$out/tone_494_he.aac" 2>&1 | grep -q "HE-AAC.*44100 Hz" ||
  { echo "make_fixtures.sh: $out/tone_494_he.aac does not decode as HE-AAC at 44.1 kHz" >&2; exit 1; }
encode "$out/tone_660.ogg" 660 20 44100 2 -c:a libvorbis -q:a 4
encode "$out/tone_587.opus" 587 20 48000 2 -c:a libopus -b:a 96k -f ogg
encode "$out/tone_784.flac" 784 20 44100 2 -c:a flac
# Frames longer than the ring holds before playback: 65535 samples of 44.1 kHz stereo (1.5 s),
# and 16384 samples of 16 kHz mono, which make 1.02 s at the device rate. Short, because FFmpeg's
# FLAC parser hands out the first frame only once it has seen ten or the stream's end.
encode "$out/long_frames_622.flac" 622 6 44100 2 -c:a flac -frame_size 65535
encode "$out/long_frames_370_16k.flac" 370 6 16000 1 -c:a flac -frame_size 16384

# A chained Ogg stream: the second song starts a new logical stream, at another rate and with
# one channel.
encode "$out/chain_song1.ogg" 440 4 44100 2 -c:a libvorbis -q:a 4
encode "$out/chain_song2.ogg" 880 8 22050 1 -c:a libvorbis -q:a 4
cat "$out/chain_song1.ogg" "$out/chain_song2.ogg" > "$out/chained.ogg"

# Programmes of 250 ms notes, each one of 64 frequencies 100 Hz apart in an order that comes
# round only after 16 s, over a quiet noise that makes every moment unlike every other, so that
# a repeat or a skip shows to the sample. Each comes with its decoding, the reference that a
# captured output is set against. Two orders: a station, and the same one back with a new encoder.
programme() {  # programme NAME STEP FIRST NOISE-SIGN: note n is frequency STEP * n + FIRST of the 64
  local note="(400+100*mod($2*floor(4*t)+$3\,64))"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=0.4*sin(2*PI*$note*t)$4 0.03*(2*random(0)-1):s=44100:c=stereo:d=40" \
    -c:a libmp3lame -b:a 128k "$out/$1.mp3" &&
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/$1.mp3" -f s16le -c:a pcm_s16le "$out/$1.raw" ||
    { echo "make_fixtures.sh: cannot make the programme $1" >&2; exit 1; }
}
programme programme_a 23 0 +
programme programme_b 29 7 -
# The first station with six seconds of digital silence, from 9 s to 15 s, as a station sends it:
# one frame of silence over and over, every byte alike.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=stereo:d=4 \
  -c:a libmp3lame -b:a 128k -reservoir 0 "$out/silence.mp3" &&
  python3 "$(dirname "$0")/quiet_programme.py" "$out/programme_a.mp3" "$out/silence.mp3" 9 15 "$out/programme_quiet.mp3" &&
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/programme_quiet.mp3" -f s16le -c:a pcm_s16le \
    "$out/programme_quiet.raw" || { echo "make_fixtures.sh: cannot make the programme programme_quiet" >&2; exit 1; }

# A tone over noise as FLAC of 24 bits at 192 kHz: the noise keeps it at about 3.8 Mbit/s.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
  -i "aevalsrc=0.5*sin(2*PI*880*t)+0.03*(2*random(0)-1)|0.5*sin(2*PI*880*t)+0.03*(2*random(1)-1):s=192000:d=30" \
  -c:a flac -sample_fmt s32 -bits_per_raw_sample 24 "$out/high_rate_880.flac" ||
  { echo "make_fixtures.sh: cannot encode $out/high_rate_880.flac" >&2; exit 1; }

# HLS: AAC in MPEG-TS segments of two seconds under a playlist.
encode "$out/hls/index.m3u8" 698 12 44100 2 -c:a aac -b:a 128k -f hls -hls_time 2 -hls_list_size 0 \
  -hls_playlist_type vod -hls_segment_filename "$out/hls/segment%d.ts"
# A certificate that no system trusts, for a loopback HTTPS server.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$out/untrusted.key" -out "$out/untrusted.pem" 2>/dev/null ||
  { echo "make_fixtures.sh: openssl cannot make the test certificate" >&2; exit 1; }
# A test CA and a certificate for 127.0.0.1 that it signed: trusted where SSL_CERT_FILE names the
# CA, so that a loopback HTTPS server can be one the engine accepts.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Efirator test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout "$out/test-ca.key" -out "$out/test-ca.pem" 2>/dev/null ||
  { echo "make_fixtures.sh: openssl cannot make the test CA" >&2; exit 1; }
openssl req -new -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$out/trusted.key" 2>/dev/null |
  openssl x509 -req -days 2 -CA "$out/test-ca.pem" -CAkey "$out/test-ca.key" -out "$out/trusted.pem" \
    -extfile <(printf '%s\n' subjectAltName=IP:127.0.0.1 basicConstraints=CA:FALSE extendedKeyUsage=serverAuth) \
    2>/dev/null || { echo "make_fixtures.sh: openssl cannot make the certificate the test CA signs" >&2; exit 1; }
openssl verify -CAfile "$out/test-ca.pem" "$out/trusted.pem" >/dev/null 2>&1 ||
  { echo "make_fixtures.sh: $out/trusted.pem does not verify against $out/test-ca.pem" >&2; exit 1; }
echo "fixtures in $out"
