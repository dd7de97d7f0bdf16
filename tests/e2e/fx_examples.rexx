/* The examples of the filters and effects reference, each in an
   interpreter of its own: as documented, on their own sounds, and on the
   files other programs write (a 48 kHz 24-bit WAV with a LIST chunk, an
   MP3 at 22050 Hz, an 8-bit WAV at 8000 Hz, a float WAV of three
   channels); every file they write is read back. The telephone filter on
   the 22050 Hz MP3 and the 48 kHz WAV keeps their length at 44100 Hz
   (played at the right speed). The equaliser's chart is drawn from the
   gains given; the one of docs/fx.md must be what its script draws today. */
parse source . . me
top = left(me, lastpos('/tests/e2e/', me))
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
call example 'reverb_taps'
call example 'reverb_taps rec48.wav rec48_reverb.flac'
call example 'reverb_taps old8.wav old8_reverb.wav'
call example 'dc_removal'
call example 'dc_removal voice.mp3 voice_dc.wav'
call example 'dc_removal multi.wav multi_dc.wav'
call example 'compressor'
call example 'compressor rec48.wav rec48_comp.wav'
call example 'compressor old8.wav old8_comp.mp3'
call example 'telephone_eq'
call example 'telephone_eq voice.mp3 voice_phone.wav'
call example 'telephone_eq rec48.wav rec48_phone.wav'
call example 'telephone_eq old8.wav old8.wav'
call example 'convert_8bit old8.wav old8_16.wav'
call example 'convert_8bit rec48.wav rec48_16.wav'
call example 'convert_8bit voice.mp3 voice_16.wav'
call example 'convert_8bit old8.wav'
call readback 'reverb.wav', 'rec48_reverb.flac', 'old8_reverb.wav', 'dc_removed.wav',,
              'voice_dc.wav', 'multi_dc.wav', 'compressed.wav', 'rec48_comp.wav',,
              'old8_comp.mp3', 'telephone.wav', 'voice_phone.wav', 'rec48_phone.wav',,
              'old8_16.wav', 'rec48_16.wav', 'voice_16.wav'
/* What the fixed-header readers take from the conversions: plain headers
   (16 bits, 44100 Hz, the frames of the file). */
say 'WavQueryFile: old8_16.wav' WavQueryFile('old8_16.wav')', rec48_16.wav',
    WavQueryFile('rec48_16.wav')
/* The equaliser's chart, from the gains given: the one of docs/fx.md as
   it is today, and the telephone example's. */
address system 'regina "'top'docs/grapheq_response.rexx" grapheq.svg'
address system 'cmp grapheq.svg "'top'docs/grapheq_response.svg"',
               '&& echo docs/grapheq_response.svg is current'
address system 'regina "'top'docs/grapheq_response.rexx" phone.svg 0 0 0 0 0.33 1 1 1 1 0.33 0'
address system 'xmllint --noout phone.svg && rsvg-convert -o y.png phone.svg',
               '&& echo phone.svg is well-formed and renders'
trace off
address system 'regina "'top'docs/grapheq_response.rexx"'
say 'exit code' rc
call WavDropFuncs
