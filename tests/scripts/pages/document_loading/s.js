console.log('src ' + document.title)
