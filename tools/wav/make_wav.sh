#!/usr/bin/env bash
# Records the announcement's clips with espeak-ng's Mandarin voice into resources/wav.
# Run once after changing a reading; the clips are committed, so neither the build
# nor a station needs espeak-ng. Usage: tools/wav/make_wav.sh [output folder]
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")/../.." && pwd)/resources/wav}"
mkdir -p "$out"
command -v espeak-ng >/dev/null || { echo "espeak-ng is missing (apt-get install espeak-ng)" >&2; exit 1; }

# File name, then the text spoken. The capital numerals of the amount text are read
# like the everyday ones, which the voice pronounces more clearly.
clips=(
    "0.WAV 零" "1.WAV 一" "2.WAV 二" "3.WAV 三" "4.WAV 四"
    "5.WAV 五" "6.WAV 六" "7.WAV 七" "8.WAV 八" "9.WAV 九"
    "SHI.WAV 十" "BAI.WAV 百" "QIAN.WAV 千" "WAN.WAV 万" "YUAN.WAV 元"
    "xiexie.wav 谢谢"
)
for clip in "${clips[@]}"; do
    name="${clip%% *}"
    text="${clip#* }"
    espeak-ng -v cmn -s 165 -a 180 -w "$out/$name" "$text"
done
# espeak-ng ends every clip with a third of a second of silence; spoken one after
# another the digits would drag, so each clip keeps only 60 ms after its last sound.
python3 - "$out" <<'PY'
import array, glob, os, sys, wave
for path in glob.glob(os.path.join(sys.argv[1], "*.[Ww][Aa][Vv]")):
    with wave.open(path) as w:
        params = w.getparams()
        samples = array.array("h", w.readframes(params.nframes))
    loud = [i for i, v in enumerate(samples) if abs(v) > 300]
    if not loud:
        continue
    end = min(len(samples), loud[-1] + params.framerate * 60 // 1000)
    with wave.open(path, "wb") as w:
        w.setparams(params)
        w.writeframes(samples[:end].tobytes())
PY
echo "wrote ${#clips[@]} clips to $out"
