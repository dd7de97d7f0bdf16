/* testfiles(): makes, with SoX, the files that the examples are tried on,
   as other programs write them:
   - rec48.wav: a recorder's file, 48 kHz 24-bit stereo, 1.5 s, with a LIST
     chunk before its data: a tone (440 Hz left, 660 Hz right) at 0.45 of
     full scale for its first second, in white noise at 0.01 throughout;
   - voice.mp3: an MP3 at 22050 Hz, mono, 2 s of a sweep from 300 to
     3000 Hz at 0.5;
   - old8.wav: 8-bit unsigned mono at 8000 Hz, 1 s of 500 Hz at 0.5;
   - multi.wav: 32-bit float at 44100 Hz, three channels of 1 s: 300, 500
     and 700 Hz at 0.3. */
address system 'sox -D -V1 -R -n -r 48000 -b 24 -c 2 -t wavpcm tone.tmp.wav',
  'synth 1 sine 440 sine 660 vol 0.45 pad 0 0.5'
address system 'sox -D -V1 -R -n -r 48000 -b 24 -c 2 -t wavpcm hiss.tmp.wav',
  'synth 1.5 whitenoise vol 0.01'
address system 'sox -D -V1 -R -m -v 1 tone.tmp.wav -v 1 hiss.tmp.wav -t wavpcm -b 24 plain.tmp.wav'
/* The LIST chunk goes between the format and the data, as editors and
   ffmpeg put it. */
size = stream('plain.tmp.wav', 'c', 'query size')
bytes = charin('plain.tmp.wav', 1, size)
call stream 'plain.tmp.wav', 'c', 'close'
at = pos('data', bytes)
list = 'INFO' || 'ISFT' || le4(14) || 'Recorder 1.0' || '0000'x
chunk = 'LIST' || le4(length(list)) || list
bytes = overlay(le4(size - 8 + length(chunk)), bytes, 5)
call put 'rec48.wav', left(bytes, at - 1) || chunk || substr(bytes, at)
address system 'sox -D -V1 -R -n -r 22050 -c 1 voice.mp3 synth 2 sine 300-3000 vol 0.5'
address system 'sox -D -V1 -R -n -r 8000 -b 8 -e unsigned -c 1 old8.wav synth 1 sine 500 vol 0.5'
address system 'sox -D -V1 -R -n -r 44100 -b 32 -e float -c 3 multi.wav',
  'synth 1 sine 300 sine 500 sine 700 vol 0.3'
address system 'rm -f tone.tmp.wav hiss.tmp.wav plain.tmp.wav'
return ''
