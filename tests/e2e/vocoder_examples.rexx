/* The example of the vocoder reference, in an interpreter of its own: with
   no arguments it makes its own noisy recording and gates it; given a
   recording of another program (a 48 kHz 24-bit WAV with a LIST chunk, an
   MP3 at 22050 Hz, an 8-bit WAV), it writes the cleaned one under the name
   given, and refuses to write over its input or to run on one argument;
   a recording of 310 seconds fits the tracs it sizes for the gate's span.
   What it writes is read back. The chart of docs/vocoder.md must be what
   its script draws today from the example's own files; the script draws a
   user's files too, beside the cleaned one. */
parse source . . me
top = left(me, lastpos('/tests/e2e/', me))
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
call example 'hiss_gate'
call example 'hiss_gate rec48.wav rec48_clean.flac'
call example 'hiss_gate voice.mp3 voice_clean.wav 2'
call example 'hiss_gate old8.wav old8_clean.wav 0.5'
call example 'hiss_gate old8.wav'
call example 'hiss_gate old8.wav ./old8.wav'
call example 'hiss_gate old8.wav x.wav -1'
/* 310 seconds: a span past what a trac of the length holds beside it. */
address system 'sox -D -V1 -n -r 44100 -b 16 -c 1 long.wav synth 310 sine 440 vol 0.3'
call example 'hiss_gate long.wav long_clean.flac'
call readback 'hiss_demo_noisy.wav', 'hiss_demo_clean.wav', 'rec48_clean.flac',,
              'voice_clean.wav', 'old8_clean.wav', 'long_clean.flac'
address system 'regina "'top'docs/vocoder_spectrum.rexx" hiss_demo_noisy.wav',
               'hiss_demo_clean.wav vocoder_spectrum.svg'
address system 'cmp vocoder_spectrum.svg "'top'docs/vocoder_spectrum.svg"',
               '&& echo docs/vocoder_spectrum.svg is current'
address system 'regina "'top'docs/vocoder_spectrum.rexx" rec48.wav rec48_clean.flac'
address system 'xmllint --noout rec48_clean.svg && rsvg-convert -o x.png rec48_clean.svg',
               '&& echo rec48_clean.svg is well-formed and renders'
call WavDropFuncs
