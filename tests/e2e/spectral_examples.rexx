/* The octave spectrum example, run as a script of its own on a stereo file
   of two tones, and on a short mono file whose name XML must escape; the SVG
   charts it writes must be well-formed XML. The picture of the layouts in
   docs/ must be what its script draws today. */
parse source . . me
top = left(me, lastpos('/tests/e2e/', me))
example = top'examples/octave_spectrum.rexx'
address system 'sox -D -V1 -n -r 44100 -b 16 -c 2 tones.wav synth 1 sine 440 sine 3000 vol 0.5'
address system 'regina' example 'tones.wav tones.svg 1000'
say 'exit code' rc
address system 'xmllint --noout tones.svg && echo tones.svg is well-formed'
address system 'sox -D -V1 -n -r 44100 -b 16 -c 1 "a&b<c>.wav" synth 0.05 sine 100'
address system 'regina' example '"a&b<c>.wav"'
say 'exit code' rc
address system 'xmllint --noout spectrum.svg && echo spectrum.svg is well-formed'
address system 'grep -c "<rect x=" spectrum.svg'
trace off  /* the usage refusal below ends the example with exit code 1 */
address system 'regina' example
say 'exit code' rc
address system 'regina "'top'docs/spectrum_layouts.rexx" layouts.svg'
address system 'xmllint --noout layouts.svg && cmp layouts.svg "'top'docs/spectrum_layouts.svg"',
               '&& echo docs/spectrum_layouts.svg is current'
