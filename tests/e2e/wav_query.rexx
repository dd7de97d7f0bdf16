/* WavQueryFile: the four numbers of the header, NOWAV, and the failures. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

address system 'sox -D -V1 -n -r 44100 -c 2 -b 16 stereo.wav synth 1 sine 440'
address system 'sox -D -V1 -r 22050 -n -c 1 -b 8 mono8.wav synth 1000s sine 300'
address system 'sox -D -V1 -r 44100 -n -c 2 -b 24 -t wavpcm deep.wav synth 10s sine 300'
say 'canonical 16-bit stereo:' WavQueryFile('stereo.wav')
say 'canonical 8-bit mono:   ' WavQueryFile('mono8.wav')
say '24-bit:                 ' WavQueryFile('deep.wav')

/* Crafted headers: channels, rate, bits, data size. */
call put 'odd.wav', header(2, 44100, 16, 7)
say 'data size 7, 16-bit stereo:' WavQueryFile('odd.wav')
call put 'rate.wav', header(1, -44100, 16, 10)
say 'rate with its top bit set:' WavQueryFile('rate.wav')
call put 'huge.wav', header(2, 44100, 16, 2147483648)
say 'data size with its top bit set:' WavQueryFile('huge.wav')
call put 'nochan.wav', header(0, 44100, 16, 100)
say '0 channels:' WavQueryFile('nochan.wav')
call put 'nibble.wav', header(1, 8000, 4, 100)
say '4 bits:' WavQueryFile('nibble.wav')
call put 'twelve.wav', header(1, 8000, 12, 100)
say '12 bits:' WavQueryFile('twelve.wav')

/* Tags compared as four exact bytes. */
call put 'rifx.wav', 'RIFX' || substr(header(2, 44100, 16, 0), 5)
call put 'avi.wav', overlay('AVI ', header(2, 44100, 16, 0), 9)
call put 'lower.wav', 'riff' || substr(header(2, 44100, 16, 0), 5)
say 'other first tag:' WavQueryFile('rifx.wav')
say 'other form type:' WavQueryFile('avi.wav')
say 'lower-case tag: ' WavQueryFile('lower.wav')

/* Failures answered with a status number. */
call put 'short.wav', left(header(2, 44100, 16, 0), 43)
say WavQueryFile('short.wav')
say WavQueryFile('missing.wav')
address system 'mkdir folder.wav'
say WavQueryFile('folder.wav')
/* A zero byte inside the name: never the shorter name before it. */
say WavQueryFile('stereo.wav' || '00'x || 'more')
say WavQueryFile('')

/* A long name is used in full, not cut to 255 characters. */
dir = copies('d', 200)
address system 'mkdir' dir
long = dir'/'copies('e', 100)'.wav'
call put long, header(1, 8000, 16, 20)
call put left(long, 255), header(2, 44100, 16, 400)
say 'name of' length(long) 'characters:' WavQueryFile(long)

call try "WavQueryFile()"
call try "WavQueryFile('stereo.wav', 1)"
exit
