/* The octave spectrum example, run as a script of its own on a stereo file
   of two tones, on a short mono file whose name XML must escape, and on the
   files other programs write (a 48 kHz 24-bit WAV with a LIST chunk, an MP3
   at 22050 Hz, a float WAV of three channels); the SVG charts it writes
   must be well-formed XML and render as pictures. The layouts chart of
   docs/ must be what its script draws today, and the script draws a
   user's file too. */
parse source . . me
top = left(me, lastpos('/tests/e2e/', me))
example = top'examples/octave_spectrum.rexx'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
address system 'sox -D -V1 -n -r 44100 -b 16 -c 2 tones.wav synth 1 sine 440 sine 3000 vol 0.5'
address system 'regina' example 'tones.wav tones.svg 1000'
say 'exit code' rc
address system 'sox -D -V1 -n -r 44100 -b 16 -c 1 "a&b<c>.wav" synth 0.05 sine 100'
address system 'regina' example '"a&b<c>.wav"'
say 'exit code' rc
address system 'grep -c "<rect x=" spectrum.svg'
/* A 440 Hz tone in each: in the 320-640 Hz band whatever the file's rate. */
address system 'regina' example 'rec48.wav rec48.svg'
address system 'regina' example 'voice.mp3 voice.svg 20000'
address system 'regina' example 'multi.wav multi.svg'
call check 'tones.svg spectrum.svg rec48.svg voice.svg multi.svg'
trace off  /* the refusals below end the example with exit code 1 */
address system 'regina' example
say 'exit code' rc
address system 'regina' example 'rec48.wav rec48.wav'
say 'exit code' rc
address system 'regina "'top'docs/spectrum_layouts.rexx" layouts.svg'
address system 'cmp layouts.svg "'top'docs/spectrum_layouts.svg"',
               '&& echo docs/spectrum_layouts.svg is current'
address system 'regina "'top'docs/spectrum_layouts.rexx" rec48.wav'
call check 'layouts.svg rec48_layouts.svg'
call WavDropFuncs
exit 0

/* check files: each SVG is well-formed XML and renders as a picture. */
check:
  parse arg files
  do i = 1 to words(files)
    f = word(files, i)
    address system 'xmllint --noout' f '&& rsvg-convert -o' f'.png' f,
                   '&& echo' f 'is well-formed and renders'
  end
  return
